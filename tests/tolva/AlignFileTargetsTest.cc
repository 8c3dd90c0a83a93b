// The -o file's targets against the moments a run can end. Whether a file
// is replaced whole, written into or refused is decided as the kernel
// decides it; a run never fails after the work for a guess made before
// it, nor loses the old file to a failure it could know before the first
// byte.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "RunTool.h"
#include "StructureFiles.h"
#include "TestSupport.h"

using namespace testing_support;

namespace {

enum Way { kReplaced, kInto, kRefused };
// The work done, a structure no PDB file can hold, every rename failing
// (the shim's, once for each of the row's errnos), and an input that is
// missing.
enum Moment { kDone, kTooLarge, kRenameFails, kBeforeInput };

struct Target
{
  const char* name;
  // Shell lines, run as root in the row's folder: they make the folder d
  // and set o (the -o path, in d) and run (what the tool is run under).
  // `need WHAT COMMAND...` skips the row, naming WHAT, where COMMAND fails.
  std::string setup;
  Way way;
  // The errnos of every rename, a run each: refusals, after which a file
  // replaced whole is written into; a failure no file written into may
  // meet, as it is renamed nothing.
  std::vector<int> renameErrnos = {EIO};
  // kRefused: the reason. Else the reason where the file, its rename
  // refused, cannot be written either; kOwnReason where the rename's
  // failure is no refusal and ends the run.
  std::string reason = "";
  bool mounts = false;  // the row runs in a mount namespace of its own
  // Shell lines run while the tool is held at its first write (kDone
  // only).
  std::string during = "";
};

const char* const kOwnReason = "(the rename's)";

const char* const kNoCaps = "run='setpriv --bounding-set=-all'\n";

// Prints the row's outcome: status, what the file holds against what it
// held (kept) and a plain run's (new), whether it is still the same file,
// and what else is left in its folder.
const char* const kRow = R"sh(
need() { what=$1; shift; "$@" >/dev/null 2>&1 || { echo "skip: $what"; exit 77; }; }
# Runs "$@" as the root of a user namespace with a rootless container's
# map of 65,536 ids (MAP, by default 0-65535 to 100000-165535), written
# from here, as the container's helper writes it.
inmap() {
  rm -f go-in && mkfifo go-in && exec 3<>go-in && rm go-in
  unshare -U sh -c 'read x <&3' & p=$!
  until [ "$(readlink /proc/$p/ns/user)" != "$(readlink /proc/$$/ns/user)" ]; do sleep 0.01; done
  # A map is taken in one write: cat makes one of a line or of two.
  cat <<<"${MAP:-0 100000 65536}" > /proc/$p/uid_map && cat <<<"${MAP:-0 100000 65536}" > /proc/$p/gid_map &&
    nsenter --user --target=$p --setuid=0 --setgid=0 "$@"; r=$?
  echo >&3; exec 3>&-; wait $p; return $r
}
run= undo=:
trap 'eval "$undo"' EXIT
need root test "$(id -u)" = 0
SETUP
if [ -e "$o" ]; then cp "$o" was; ino=$(stat -c %i "$o"); else ino=-; fi
if [ -n "$DURING" ]; then
  $run env $SHIM "$T" -o "$o" $INPUTS >/dev/null & pid=$!
  until [ -e held ] || ! kill -0 $pid 2>/dev/null; do sleep 0.01; done
  eval "$DURING"; : > go; wait $pid; status=$?
else $run env $SHIM "$T" -o "$o" $INPUTS >/dev/null; status=$?; fi
if [ ! -e "$o" ] && [ ! -e was ]; then held=kept
elif [ -e was ] && cmp -s "$o" was; then held=kept
elif grep -v '^REMARK 220 CREATION DATE' "$o" | cmp -s - ../ref; then held=new
else held=other; fi
now=-; [ "$ino" = - ] || now=$(stat -c %i "$o")
case $now in -) same=- ;; "$ino") same=same ;; *) same=changed ;; esac
echo "$status $held $same" $(ls -A d | grep -vx "${o#d/}" | sed 's/\.[A-Za-z0-9]\{6\}$/.XXXXXX/')
)sh";

}  // namespace

TEST(AlignFileTargets, EachTargetTakesItsPlaceOrStaysAsItWasAtEachMoment)
{
  TempDir dir;
  const std::string one = dir.file("one.pdb"), two = dir.file("two.pdb"), edge = dir.file("edge.pdb");
  std::vector<AtomLine> atoms = read_atoms(example(1));
  write_atoms(one, atoms);
  write_atoms(two, read_atoms(example(2)));
  for (AtomLine& a : atoms) a.text.replace(30, 8, "99999999");  // the largest x its columns hold
  write_atoms(edge, atoms);
  // A copy a user without rights of its own can run, in folders it can enter.
  const std::string tool = dir.file("tolva"), shim = dir.file("shim.so");
  write_file(tool, read_file(TOLVA_BINARY));
  write_file(shim, read_file(TOLVA_CALL_SHIM));
  ASSERT_EQ(chmod(tool.c_str(), 0755) | chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(run_tolva({"-o", dir.file("ref.pdb"), one, two}).status, 0);
  ASSERT_EQ(run_program("/bin/sh", {"-c", "cd " + dir.path() + " && grep -v '^REMARK 220 CREATION DATE' ref.pdb > ref"})
              .status, 0);

  const std::string old = "mkdir d && yes old | head -c 300000 > d/out.pdb && o=d/out.pdb\n";
  const std::string locked = "chmod 555 d\n" + std::string(kNoCaps);
  const std::string growing = "need 'chattr +a' chattr +a d && undo='chattr -a d' && o=d/new.pdb\n";
  const std::string sticky = old + "chmod 1777 d && chmod 666 $o && ";
  const std::string as_two = "run='setpriv --reuid=2 --regid=2 --clear-groups'\n";
  const std::string in_map = "run=inmap\nneed 'a user namespace with a 65,536-id map' inmap true\n";
  // Room for the old file and the new one once, as the shell's > needs,
  // but not for the new one twice.
  const size_t room = (read_file(dir.file("ref.pdb")).size() + 50000) / 1024 + 32;
  const Target targets[] = {
    {"plain", old, kReplaced, {EXDEV, EPERM, EACCES, EBUSY, ENOSYS, EOPNOTSUPP}},
    // A disk that fails is no refusal: the file stays as it was.
    {"plain, the rename fails", old, kReplaced, {EIO, ENOSPC, EROFS, ENAMETOOLONG}, kOwnReason},
    {"new", "mkdir d && o=d/new.pdb\n", kReplaced, {EACCES}},
    // Read-only, in the run's own folder: a rename replaces it, keeping its
    // mode; nothing can write into it.
    {"read-only", old + "chmod 444 $o\n" + kNoCaps, kReplaced, {EPERM}, "Operation not permitted"},
    // Layers on two file systems: the file reports its layer's device,
    // not its folder's, and is no mount point for all that.
    {"overlay", "mkdir lower up d && yes old | head -c 300000 > lower/out.pdb && o=d/out.pdb\n"
       "need tmpfs mount -t tmpfs tmpfs up && mkdir up/u up/w\n"
       "need overlayfs mount -t overlay ov -o lowerdir=$PWD/lower,upperdir=$PWD/up/u,workdir=$PWD/up/w d\n"
       "need 'an overlay on two file systems' test $(stat -c %d d) != $(stat -c %d $o)\n",
     kReplaced, {EBUSY}, "", true},
    // Written into after a refused rename with no more room than > needs.
    {"nearly full tmpfs", "mkdir d && need tmpfs mount -t tmpfs -o size=" + std::to_string(room) +
       "k tmpfs d && yes old | head -c 50000 > d/out.pdb && o=d/out.pdb\n",
     kReplaced, {EXDEV}, "", true},
    // Its folder made append-only while the run works: the rename is
    // refused, the temporary cannot go, and the run says so.
    {"folder grows meanwhile", old + "need 'chattr +a' sh -c 'mkdir p && chattr +a p && chattr -a p'\n",
     kReplaced, {}, "", false, "chattr +a d && undo='chattr -a d'"},
    // A container's file, bind-mounted.
    {"bind-mounted", old + "yes host | head -c 300000 > host && mount --bind host $o\n", kInto, {EIO}, "", true},
    {"locked folder", old + locked, kInto},
    {"sticky, another's", sticky + "chown 1:1 d $o\n" + kNoCaps, kInto},
    // The kernel lets the owner of the file or of the folder replace it.
    {"sticky, the run's file", sticky + "chown 1:1 d && chown 2:2 $o\n" + as_two, kReplaced, {EXDEV}},
    {"sticky, the run's folder", sticky + "chown 2:2 d && chown 1:1 $o\n" + as_two, kReplaced, {EXDEV}},
    // Root of a user namespace over root's file: CAP_FOWNER there reaches
    // only files whose owner and group are mapped in it, whatever id a
    // stat shows for them.
    {"sticky, owner unmapped", sticky + "\n"
       "run='setpriv --reuid=65534 --regid=65534 --clear-groups unshare -r'\n"
       "need 'a user namespace for nobody' $run true\n", kInto},
    {"sticky, owner unmapped, 65,536-id map", sticky + "\n" + in_map, kInto},
    {"sticky, group unmapped, 65,536-id map", sticky + "chown 100005:0 $o\nMAP=$'0 1000 1\\n1 100000 65536'\n" + in_map,
     kInto},
    // As the shell's > refuses it, before any work.
    {"sticky, owner unmapped, 65,536-id map, 0644", old + "chmod 1777 d\n" + in_map, kRefused, {},
     "Permission denied"},
    {"growing folder", old + "need 'chattr +a' chattr +a d && undo='chattr -a d'\n", kInto},
    // Made at the end, with no temporary, which could never be removed.
    {"growing folder, new", "mkdir d && " + growing, kInto},
    {"growing folder, locked", "mkdir d && chmod 555 d && " + growing + kNoCaps, kRefused, {}, "Permission denied"},
    {"unwritable, locked folder", old + "chmod 444 $o\n" + locked, kRefused, {}, "Permission denied"},
    {"immutable", old + "need 'chattr +i' chattr +i $o && undo='chattr -i $o'\n", kRefused, {},
     "Operation not permitted"},
    {"append-only", old + "need 'chattr +a' chattr +a $o && undo='chattr -a $o'\n", kRefused, {},
     "Operation not permitted"},
  };
  const bool namespaces = run_program("/usr/bin/unshare", {"-m", "true"}).status == 0;
  std::set<std::string> skipped;
  int row = 0;
  auto try_row = [&](const Target& t, Moment m, int renameErrno) {
    SCOPED_TRACE(std::string(t.name) + ", moment " + std::to_string(m) + ", rename errno " +
                 std::to_string(renameErrno));
    if (t.mounts && !namespaces) {
      skipped.insert(std::string(t.name) + " (needs unshare -m)");
      return;
    }
    const std::string folder = dir.file("row" + std::to_string(++row));
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string script = kRow;
    script.replace(script.find("SETUP"), 5, t.setup);
    const std::string inputs = (m == kTooLarge ? edge : one) + " " + (m == kBeforeInput ? dir.file("nosuch") : two);
    std::vector<std::pair<std::string, std::string>> env = {
      {"T", tool}, {"INPUTS", inputs}, {"DURING", t.during}, {"SHIM", ""}};
    if (m == kRenameFails || !t.during.empty()) {
      env.back().second = m == kRenameFails ? "SHIM_RENAME_ERRNO=" + std::to_string(renameErrno)
                                            : "SHIM_HOLD_WRITE=out.pdb.";
      for (const auto& e : shim_environment(folder))
        env.back().second += " " + e.first + "=" + (e.first == "LD_PRELOAD" ? shim : e.second);
    }
    std::vector<std::string> command = {"/bin/bash", "-c", "cd " + folder + " && " + script};
    if (t.mounts) command.insert(command.begin(), {"/usr/bin/unshare", "-m", "--propagation", "private"});
    // Far beyond a row's work, under the address checker on a shared core.
    command.insert(command.begin(), {"-k", "10", "300"});
    ToolRun run = run_program("/usr/bin/timeout", command, "", env);
    if (run.status == 77 && run.out.rfind("skip: ", 0) == 0) {
      skipped.insert(std::string(t.name) + " (needs " + run.out.substr(6, run.out.size() - 7) + ")");
      return;
    }
    // Status, what the file holds, whether it is the same file (- for
    // none before), what else is left in its folder.
    const bool made = t.setup.find("o=d/new.pdb") != std::string::npos;
    const std::string o = made ? "d/new.pdb" : "d/out.pdb";
    const bool replaced = t.way == kReplaced && m == kDone && t.during.empty();
    std::string want = std::string("0 new ") + (made ? "-" : replaced ? "changed" : "same"), err;
    std::string reason = m == kTooLarge ? "a coordinate of " + edge + " is too large for a PDB file" : t.reason;
    if (reason == kOwnReason) reason = std::strerror(renameErrno);
    if (m == kTooLarge || m == kBeforeInput || (m == kRenameFails && !reason.empty())) {
      err = "tolva:4.0: Cannot write alignment file " + o + ": " + reason + ".\n";
      want = std::string("1 kept ") + (made ? "-" : "same");
    }
    if (!t.during.empty()) {
      err = "Temporary file " + folder + "/d/out.pdb.XXXXXX could not be removed: Operation not permitted.\n";
      want += " out.pdb.XXXXXX";
    }
    EXPECT_EQ(run.out, want + "\n");
    EXPECT_EQ(std::regex_replace(run.err, std::regex("(out\\.pdb\\.)[A-Za-z0-9]{6} "), "$1XXXXXX "), err);
  };
  for (const Target& t : targets)
    for (Moment m : {kDone, kTooLarge, kRenameFails, kBeforeInput}) {
      if ((m == kBeforeInput) != (t.way == kRefused) || (!t.during.empty() && m != kDone)) continue;
      if (m != kRenameFails) try_row(t, m, 0);
      for (int e : m == kRenameFails ? t.renameErrnos : std::vector<int>()) try_row(t, m, e);
    }
  std::string rows;
  for (const std::string& s : skipped) rows += "; " + s;
  if (!skipped.empty()) GTEST_SKIP() << "targets not tried here:" << rows.substr(1);
}
