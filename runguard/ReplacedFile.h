// A file written whole or not at all: the text goes to a temporary file
// beside the file the target's links lead to, which takes that file's
// place only once it is complete, so that a failed write, or a signal that
// ends the run, leaves the target as it was and nothing else behind. A
// file no rename can replace, as the kernel tells (a mount point, a
// container's bind-mounted file; one in a folder the run cannot write, or
// that only grows, or in a sticky folder that keeps it from the run), is
// written into instead, as the shell's > does, but only once the work is
// done; so is a new file made in a folder that only grows, where no
// temporary could be removed, and a file whose rename is refused at the
// end after all.
#ifndef RUNGUARD_REPLACEDFILE_H
#define RUNGUARD_REPLACEDFILE_H

#include <memory>
#include <string>

namespace runguard {

class CFollowedName;

class CReplacedFile
{
public:
  // Makes the temporary file, so that a target that cannot be made is
  // known before any work is done; GetError tells. A target that exists
  // and is no regular file (/dev/null, a pipe) is written in place: it
  // holds nothing to lose, and is only opened by Open. So is a regular file
  // that no name leads to (a deleted file behind /dev/stdout), and a
  // socket, which no open reaches, through the run's own descriptor of it,
  // taken at once: there is none to take of another process's. A
  // regular file no rename can replace is opened for writing at once.
  explicit CReplacedFile(const char* target);
  // Removes the temporary file unless Commit put it in place.
  ~CReplacedFile();
  CReplacedFile(const CReplacedFile&) = delete;
  CReplacedFile& operator=(const CReplacedFile&) = delete;

  // The errno of the last step that failed; 0 while none has.
  int GetError() const { return error; }
  // Where to write: -1 when the file could not be made or opened. A file
  // written into is emptied only now.
  int Open();
  // Whether Open gives the target itself, not a temporary: what is
  // written there shows at once, so a failure that can be known before
  // the first byte must be found before Open.
  bool WritesTarget() const { return !temporary; }
  // Puts the written file in the target's place, with the target's
  // permissions (a new file's are 0666 less the umask); where the kernel
  // refuses the rename after all, writes it into the target instead, as
  // the shell's > would. False when that fails.
  bool Commit();

private:
  bool Fail();
  // Copies the complete temporary into the target.
  bool CopyInto();
  // Opens the existing file the links lead to, to be written into.
  void WriteInto();

  std::string target;
  // Where the target's links lead, for a file replaced.
  std::unique_ptr<CFollowedName> final;
  // The temporary's name in that folder, or the target written in place.
  std::string path;
  int fd;
  int error;
  bool temporary;
  // The file is written into, and emptied first.
  bool emptied;
};

}  // namespace runguard

#endif
