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

// The id a stat in a user namespace shows for an owner it does not map
// (/proc/sys/kernel/overflowuid, overflowgid); the usual 65534 where the
// kernel does not tell.
unsigned overflow_id(const char* setting)
{
  unsigned id = 65534;
  if (FILE* file = std::fopen(setting, "re")) {
    if (std::fscanf(file, "%u", &id) != 1) id = 65534;
    std::fclose(file);
  }
  return id;
}

// Whether `id` of the file stands for an id of the run's user namespace,
// by its map (/proc/self/uid_map or gid_map). A stat there shows an
// unmapped owner as the overflow id, which a rootless container's map
// (0 100000 65536) holds all the same: outside the first namespace, whose
// map holds every id, the overflow id is never taken for a mapped owner.
// Without /proc the namespace is taken as the first.
bool mapped(unsigned id, const char* map, const char* overflow)
{
  FILE* ranges = std::fopen(map, "re");
  if (ranges == nullptr) return true;
  unsigned long long inside, outside, count;
  bool found = false, every = false;
  while (std::fscanf(ranges, "%llu %llu %llu", &inside, &outside, &count) == 3) {
    found = found || (id >= inside && id - inside < count);
    every = every || (inside == 0 && outside == 0 && count == 4294967295ULL);
  }
  std::fclose(ranges);
  return every || (found && id != overflow_id(overflow));
}

bool uid_mapped(uid_t id) { return mapped(id, "/proc/self/uid_map", "/proc/sys/kernel/overflowuid"); }
bool gid_mapped(gid_t id) { return mapped(id, "/proc/self/gid_map", "/proc/sys/kernel/overflowgid"); }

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
  auto owns = [self](uid_t owner) { return owner == self && uid_mapped(owner); };
  if (!(dir.st_mode & S_ISVTX) || owns(file.st_uid) || owns(dir.st_uid)) return true;
  return holds_fowner() && uid_mapped(file.st_uid) && gid_mapped(file.st_gid);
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
// the run could see, a sticky rule judged otherwise), or one the file
// system does not do at all (a FUSE server's ENOSYS): the file may still
// be written into, as the shell's > writes it, and the work is not lost.
// A failure of the disk (EIO, ENOSPC, EROFS) is no such refusal.
bool refused_rename(int error)
{
  return error == EPERM || error == EACCES || error == EBUSY || error == EXDEV || error == ENOSYS ||
         error == EOPNOTSUPP;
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

// The display name of `name` in `folder`, for a message.
std::string path_in(int folder, const std::string& name)
{
  char link[32], at[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
  const ssize_t n = folder == AT_FDCWD ? -1 : readlink(link, at, sizeof at);
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof at)) return name;
  return std::string(at, static_cast<size_t>(n)) + "/" + name;
}

// The one way a file is opened to be written into, as the shell's > opens
// it, but emptied only by Open.
const int kIntoFlags = O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC;

}  // namespace

CReplacedFile::CReplacedFile(const char* name)
  : target(name), fd(-1), error(0), temporary(false), emptiedAtOpen(false), madeAtOpen(false), leftError(0)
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
  if (exists && !S_ISREG(st.st_mode)) {
    InPlace(st);
    return;
  }
  final.reset(new CFollowedName(name));
  if (exists && !ReachedByName(st)) {
    // The kernel reaches a file that no name leads to (a deleted log
    // behind /dev/stdout, a memfd): it is written in place, through the
    // run's own descriptor of it, as a pipe is. Another process's is not
    // the run's to write.
    final.reset();
    if ((fd = writer_of(st)) < 0) error = errno;
    return;
  }
  if ((error = final->GetError()) != 0) return;
  if (exists)
    Existing(st);
  else
    New();
}

void CReplacedFile::InPlace(const struct stat& st)
{
  if (S_ISSOCK(st.st_mode)) {
    // No open reaches a socket (ENXIO): one the run holds (standard output
    // handed to a journal) is written through its descriptor, as a pipe is.
    if ((fd = writer_of(st)) < 0) error = errno == EBADF ? ENXIO : errno;
    return;
  }
  path = target;
  if (S_ISDIR(st.st_mode))
    error = EISDIR;
  else if (access(target.c_str(), W_OK) != 0)
    error = errno;
}

bool CReplacedFile::ReachedByName(const struct stat& st) const
{
  struct stat at;
  return final->GetError() == 0 &&
         fstatat(final->GetFolder(), final->GetName().c_str(), &at, AT_SYMLINK_NOFOLLOW) == 0 && same_file(at, st);
}

void CReplacedFile::Existing(const struct stat& st)
{
  // No file replaces one the kernel keeps from being changed: the shell's
  // > fails there too.
  const struct statx described = describe(final->GetFolder(), final->GetName().c_str());
  if (has_attribute(described, STATX_ATTR_IMMUTABLE) || has_attribute(described, STATX_ATTR_APPEND))
    error = EPERM;
  else if (rename_replaces(final->GetFolder(), final->GetName().c_str(), st))
    MakeTemporary(st.st_mode & 07777, true);
  else if (!WriteInto())
    Fail();
}

void CReplacedFile::New()
{
  // A folder that only grows keeps every name made in it, a temporary's
  // too: a new file is made there only once the work is done.
  if (!has_attribute(describe(final->GetFolder(), ""), STATX_ATTR_APPEND))
    MakeTemporary(0666 & ~creation_mask(), false);
  else if (faccessat(final->GetFolder(), ".", W_OK, AT_EACCESS) != 0)
    error = errno;
  else
    madeAtOpen = true;
}

void CReplacedFile::MakeTemporary(mode_t mode, bool exists)
{
  std::string pattern = temporary_pattern(final->GetFolder(), final->GetName());
  fd = make_removed_on_signal(&pattern[0], 0, final->GetFolder());
  if (fd < 0 && exists && folder_refused(errno) && WriteInto()) return;
  if (fd < 0) {
    Fail();
    return;
  }
  path = pattern;
  temporary = true;
  if (fchmod(fd, mode) != 0) Fail();
}

CReplacedFile::~CReplacedFile()
{
  if (fd >= 0) close(fd);
  if (temporary) {
    unlinkat(final->GetFolder(), path.c_str(), 0);
    disarm_removal(path.c_str(), final->GetFolder());
  }
}

bool CReplacedFile::WriteInto()
{
  fd = openat(final->GetFolder(), final->GetName().c_str(), kIntoFlags, 0666);
  emptiedAtOpen = fd >= 0;
  return fd >= 0;
}

CReplacedFile::Outcome CReplacedFile::Fail()
{
  if (error == 0) error = errno;
  return kFailed;
}

int CReplacedFile::Open()
{
  if (error == 0 && fd < 0) {
    // A target written in place is opened only now: a pipe waits for its
    // reader there, and a new file in a folder that only grows is made.
    const bool opened = madeAtOpen ? WriteInto() : (fd = open(path.c_str(), kIntoFlags, 0666)) >= 0;
    if (!opened) Fail();
  }
  if (error == 0 && emptiedAtOpen && ftruncate(fd, 0) != 0) Fail();
  emptiedAtOpen = madeAtOpen = false;
  return error == 0 ? fd : -1;
}

CReplacedFile::Outcome CReplacedFile::Commit()
{
  if (error != 0 || fd < 0) return kFailed;
  // On disk before it replaces anything.
  if (temporary && fsync(fd) != 0) return Fail();
  const int closed = close(fd);
  fd = -1;
  if (closed != 0) return Fail();
  if (!temporary) return kDone;
  const int folder = final->GetFolder();
  if (renameat(folder, path.c_str(), folder, final->GetName().c_str()) != 0)
    return refused_rename(errno) ? FallBack(errno) : Fail();
  // Renamed first: a signal in between finds no file under the old name.
  temporary = false;
  disarm_removal(path.c_str(), folder);
  return kDone;
}

CReplacedFile::Outcome CReplacedFile::FallBack(int refused)
{
  // A file that cannot be written either keeps the rename's reason, and
  // stays as it was.
  if (!WriteInto()) {
    error = refused;
    return kFailed;
  }
  DropTemporary();
  return kWriteAgain;
}

void CReplacedFile::DropTemporary()
{
  const int folder = final->GetFolder();
  if (unlinkat(folder, path.c_str(), 0) != 0) {
    // A folder made append-only meanwhile keeps the name: its room goes
    // back all the same, and the run says what it leaves.
    leftError = errno;
    leftBehind = path_in(folder, path);
    const int left = openat(folder, path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (left >= 0) close(left);
  }
  temporary = false;
  disarm_removal(path.c_str(), folder);
}

}  // namespace runguard
