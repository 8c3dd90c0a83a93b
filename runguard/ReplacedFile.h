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
// end after all, with no more room than > needs.
#ifndef RUNGUARD_REPLACEDFILE_H
#define RUNGUARD_REPLACEDFILE_H

#include <memory>
#include <string>
#include <sys/stat.h>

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
  // Whether Open empties a file, or makes one that could never be
  // removed: what a failure then leaves shows at once, so a failure that
  // can be known before the first byte must be found before Open. A
  // temporary, a device, a pipe or a descriptor's file loses nothing.
  bool ChangedByOpen() const { return emptiedAtOpen || madeAtOpen; }

  enum Outcome { kDone, kWriteAgain, kFailed };
  // Puts the written file in the target's place, with the target's
  // permissions (a new file's are 0666 less the umask). Where the kernel
  // refuses the rename after all, the target is to be written into, as
  // the shell's > would (kWriteAgain): the temporary is dropped first, so
  // that the file needs no more room than > gives it, and the text is
  // written again from Open. kFailed, with GetError, when either fails.
  Outcome Commit();
  // The temporary that could not be removed when the rename was refused
  // (a folder made append-only meanwhile), emptied all the same; "" when
  // none was left. LeftError tells why.
  const std::string& LeftBehind() const { return leftBehind; }
  int LeftError() const { return leftError; }

private:
  Outcome Fail();
  void InPlace(const struct stat& st);
  bool ReachedByName(const struct stat& st) const;
  void Existing(const struct stat& st);
  void New();
  void MakeTemporary(mode_t mode, bool exists);
  // Opens the target as the shell's > does, but empties nothing.
  bool WriteInto();
  Outcome FallBack(int refused);
  void DropTemporary();

  std::string target;
  // Where the target's links lead, for a regular file.
  std::unique_ptr<CFollowedName> final;
  // The temporary's name in that folder, or the target written in place.
  std::string path;
  int fd;
  int error;
  bool temporary;
  bool emptiedAtOpen;
  bool madeAtOpen;
  std::string leftBehind;
  int leftError;
};

}  // namespace runguard

#endif
