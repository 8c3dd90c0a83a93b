#include "ReplacedFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "FollowedName.h"
#include "SignalCleanup.h"
#include "StandIns.h"

namespace runguard {

namespace {

mode_t creation_mask()
{
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// The temporary's name beside `name`: name.XXXXXX, the name cut short
// where the folder's file system holds no name that long.
std::string temporary_pattern(int folder, const std::string& name)
{
  long longest = folder == AT_FDCWD ? pathconf(".", _PC_NAME_MAX) : fpathconf(folder, _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  const size_t kept = static_cast<size_t>(longest) > 7 ? static_cast<size_t>(longest) - 7 : 1;
  return name.substr(0, kept) + ".XXXXXX";
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What statx tells of `name` in `folder` (AT_FDCWD or a descriptor, ""
// for the folder itself); a mask of nothing where it tells nothing.
struct statx describe(int folder, const char* name)
{
  struct statx st = {};
  const int flags = AT_SYMLINK_NOFOLLOW | (*name == '\0' ? AT_EMPTY_PATH : 0);
  if (statx(folder, name, flags, STATX_MNT_ID, &st) != 0) st = {};
  return st;
}

bool has_attribute(const struct statx& st, unsigned long long attribute)
{
  return (st.stx_attributes_mask & attribute) && (st.stx_attributes & attribute);
}

// Whether the kernel says the file is a mount's root (a container's
// bind-mounted file): by its mark where it sets one, else by the mount
// that holds it against its folder's. A device number never decides: a
// file of an overlay reports its layer's.
bool mount_root(int folder, const char* name)
{
  const struct statx file = describe(folder, name);
  if (file.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) return has_attribute(file, STATX_ATTR_MOUNT_ROOT);
  const struct statx dir = describe(folder, "");
  return (file.stx_mask & dir.stx_mask & STATX_MNT_ID) && file.stx_mnt_id != dir.stx_mnt_id;
}

// Whether `id` of the file stands for an id of the run's user namespace,
// by its map (/proc/self/uid_map or gid_map). A stat in a namespace shows
// an unmapped owner as the overflow id, which the map does not hold.
// Without /proc the namespace is taken as the first, where every id is.
bool mapped(unsigned id, const char* map)
{
  FILE* ranges = std::fopen(map, "re");
  if (ranges == nullptr) return true;
  unsigned long long inside, outside, count;
  bool found = false;
  while (!found && std::fscanf(ranges, "%llu %llu %llu", &inside, &outside, &count) == 3)
    found = id >= inside && id - inside < count;
  std::fclose(ranges);
  return found;
}

// Whether the run holds CAP_FOWNER in its user namespace.
bool holds_fowner()
{
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  return syscall(SYS_capget, &header, data) == 0 && (data[0].effective & (1u << CAP_FOWNER)) != 0;
}

// The kernel's sticky rule: another's file in a sticky folder is removed
// (or replaced) by the owner of the file or of the folder, or with
// CAP_FOWNER, which a user namespace's root holds only over files whose
// owner and group are mapped in it.
bool sticky_allows(const struct stat& dir, const struct stat& file)
{
  const uid_t self = geteuid();
  auto owns = [self](uid_t owner) { return owner == self && mapped(owner, "/proc/self/uid_map"); };
  if (!(dir.st_mode & S_ISVTX) || owns(file.st_uid) || owns(dir.st_uid)) return true;
  return holds_fowner() && mapped(file.st_uid, "/proc/self/uid_map") && mapped(file.st_gid, "/proc/self/gid_map");
}

// Whether a rename in `folder` can put a new file in the place of `name`,
// the existing `file`, as the kernel judges it: not over a mount point,
// nor in a folder that only grows, nor in a sticky folder (/tmp) over a
// file the run may not remove. A guess all the same: a rename refused at
// the end falls back on writing into the file.
bool rename_replaces(int folder, const char* name, const struct stat& file)
{
  struct stat dir;
  if (fstatat(folder, ".", &dir, 0) != 0) return true;
  if (mount_root(folder, name) || has_attribute(describe(folder, ""), STATX_ATTR_APPEND)) return false;
  return sticky_allows(dir, file);
}

// A rename the kernel refuses after all (a mount point it marks in no way
// the run could see, a sticky rule judged otherwise): the file may still
// be written into, as the shell's > writes it, and the work is not lost.
bool refused_rename(int error) { return error == EPERM || error == EACCES || error == EBUSY || error == EXDEV; }

// Copies what `from` holds to `to`; false with errno set.
bool copy_whole(int from, int to)
{
  char block[1 << 15];
  for (ssize_t n; (n = read(from, block, sizeof block)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    for (ssize_t done = 0, w; done < n; done += w)
      if ((w = write(to, block + done, static_cast<size_t>(n - done))) < 0) {
        if (errno != EINTR) return false;
        w = 0;
      }
  }
  return true;
}

// A temporary the folder refuses to the run, where the file itself may
// yet be written.
bool folder_refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// A copy of a descriptor of the process that writes to that file, so that
// what is written through it goes on from where the run's other writes
// there stand, as into a pipe; -1 with errno set, EBADF where the process
// holds none.
int writer_of(const struct stat& file)
{
  DIR* open = opendir("/proc/self/fd");
  if (open == nullptr) return -1;
  int copy = -1, error = EBADF;
  while (const dirent* e = error == EBADF ? readdir(open) : nullptr) {
    char* end;
    const long fd = std::strtol(e->d_name, &end, 10);
    struct stat st;
    const int flags = *end == '\0' && end != e->d_name && fd != dirfd(open) ? fcntl(fd, F_GETFL) : -1;
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && fstat(fd, &st) == 0 && same_file(st, file)) {
      copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
      error = copy < 0 ? errno : 0;
    }
  }
  closedir(open);
  errno = error;
  return copy;
}

}  // namespace

CReplacedFile::CReplacedFile(const char* name) : target(name), fd(-1), error(0), temporary(false), emptied(false)
{
  // An empty name names no file, as open would say; its temporary file
  // would land in the working folder.
  if (target.empty()) {
    error = ENOENT;
    return;
  }
  // /dev/stdout of a run started with >&- holds a stand-in: nothing
  // written there would reach anyone.
  if (names_closed_descriptor(name)) {
    error = EBADF;
    return;
  }
  // The kernel judges the name: its links, all told, and their lengths.
  // A name of nothing yet is followed below to where the file goes.
  struct stat st;
  const bool exists = stat(name, &st) == 0;
  if (!exists && errno != ENOENT) {
    error = errno;
    return;
  }
  if (exists && S_ISSOCK(st.st_mode)) {
    // No open reaches a socket (ENXIO): one the run holds (standard output
    // handed to a journal) is written through its descriptor, as a pipe is.
    if ((fd = writer_of(st)) < 0) error = errno == EBADF ? ENXIO : errno;
    return;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    path = target;
    if (S_ISDIR(st.st_mode))
      error = EISDIR;
    else if (access(name, W_OK) != 0)
      error = errno;
    return;
  }
  final.reset(new CFollowedName(name));
  struct stat at;
  const int folder = final->GetFolder();
  const bool reached = exists && final->GetError() == 0 &&
                       fstatat(folder, final->GetName().c_str(), &at, AT_SYMLINK_NOFOLLOW) == 0 && same_file(at, st);
  if (exists && !reached) {
    // The kernel reaches a file that no name leads to (a deleted log
    // behind /dev/stdout, a memfd): it is written in place, through the
    // run's own descriptor of it, as a pipe is. Another process's is not
    // the run's to write.
    final.reset();
    if ((fd = writer_of(st)) < 0) error = errno;
    return;
  }
  if ((error = final->GetError()) != 0) return;
  // No file replaces one the kernel keeps from being changed: the shell's
  // > fails there too.
  const struct statx described = describe(folder, final->GetName().c_str());
  if (exists && (has_attribute(described, STATX_ATTR_IMMUTABLE) || has_attribute(described, STATX_ATTR_APPEND))) {
    error = EPERM;
    return;
  }
  if (exists && !rename_replaces(folder, final->GetName().c_str(), st)) {
    WriteInto();
    return;
  }
  // A folder that only grows keeps every name made in it, a temporary's
  // too: a new file is made there only once the work is done.
  if (!exists && has_attribute(describe(folder, ""), STATX_ATTR_APPEND)) {
    if (faccessat(folder, ".", W_OK, AT_EACCESS) != 0)
      error = errno;
    else
      path = target;
    return;
  }
  std::string pattern = temporary_pattern(folder, final->GetName());
  fd = make_removed_on_signal(&pattern[0], 0, folder);
  if (fd < 0 && exists && folder_refused(errno)) {
    WriteInto();
    return;
  }
  if (fd < 0) {
    error = errno;
    return;
  }
  path = pattern;
  temporary = true;
  if (fchmod(fd, exists ? st.st_mode & 07777 : 0666 & ~creation_mask()) != 0) Fail();
}

CReplacedFile::~CReplacedFile()
{
  if (fd >= 0) close(fd);
  if (temporary) {
    unlinkat(final->GetFolder(), path.c_str(), 0);
    disarm_removal(path.c_str(), final->GetFolder());
  }
}

void CReplacedFile::WriteInto()
{
  fd = openat(final->GetFolder(), final->GetName().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) error = errno;
  emptied = true;
}

bool CReplacedFile::CopyInto()
{
  const int refused = errno;
  const int folder = final->GetFolder();
  const int from = openat(folder, path.c_str(), O_RDONLY | O_CLOEXEC);
  const int to = from < 0 ? -1 : openat(folder, final->GetName().c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  bool copied = to >= 0 && ftruncate(to, 0) == 0 && copy_whole(from, to);
  if (to >= 0 && close(to) != 0) copied = false;
  if (from >= 0) close(from);
  // A file that cannot be written either keeps the rename's reason.
  if (to < 0) errno = refused;
  // The temporary goes with the object.
  return copied || Fail();
}

bool CReplacedFile::Fail()
{
  if (error == 0) error = errno;
  return false;
}

int CReplacedFile::Open()
{
  if (error == 0 && fd < 0) {
    // A target written in place is opened only now: a pipe waits for its
    // reader there.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) Fail();
  }
  if (error == 0 && emptied && ftruncate(fd, 0) != 0) Fail();
  emptied = false;
  return error == 0 ? fd : -1;
}

bool CReplacedFile::Commit()
{
  if (error != 0 || fd < 0) return false;
  // On disk before it replaces anything.
  if (temporary && fsync(fd) != 0) return Fail();
  int closed = close(fd);
  fd = -1;
  if (closed != 0) return Fail();
  if (!temporary) return true;
  const int folder = final->GetFolder();
  if (renameat(folder, path.c_str(), folder, final->GetName().c_str()) != 0)
    return refused_rename(errno) ? CopyInto() : Fail();
  // Renamed first: a signal in between finds no file under the old name.
  temporary = false;
  disarm_removal(path.c_str(), folder);
  return true;
}

}  // namespace runguard
