// The command line as a user meets it: usage, help, version, option
// errors and the one error line, with their exit statuses.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "RunTool.h"
#include "TestSupport.h"

using testing_support::read_file;
using testing_support::run_program;
using testing_support::run_tolva;
using testing_support::TempDir;
using testing_support::ToolRun;

namespace {

// The usage line, which a run with no arguments prints alone with status 0; the manual-page test
// reads option letters from its bracketed groups, 14 in all: c, b, B, e, f, R, h, v, V from the
// first group, then a, r, o, j, i.
const std::string kUsage =
  "usage: tolva [-cbBefRhvV] [-a exp] [-r exp] [-o output] [-j [N]] [-i file] [file ...]\n";

// Compared byte for byte after kUsage; the manual-page test also takes the character after each
// line's leading "  -", and that is how n, which the usage line lacks, is counted.
const std::string kHelp =
  "  -c      compare   compare the first file with others\n"
  "  -b      base      uses only base atoms in the rmsd computation\n"
  "  -B      backbone  uses only backbone atoms in the rmsd computation\n"
  "  -n                turn off residue validation (in case residues are incomplete\n"
  "  -h      help      print this help\n"
  "  -e                suppose relative residue ordering equivalence regardless of resID\n"
  "  -f                use residue order in the files instead of residue ID (overrides -e)\n"
  "  -R      root-only only displays the clustering tree's root value\n"
  "\n"
  "  -o file           pdb file in which to write alignment\n"
  "  -i file           read pdb files from this file instead of command line\n"
  "  -a exp            residues to align (or all)\n"
  "  -r exp            residues to include in rmsd (or all)\n"
  "  -j [N]            Allow N jobs at once\n"
  "\n"
  "  -v      verbose   be verbose\n"
  "  -V      version   print the software version info\n"
  "\n"
  "* Please note that all hydrogens are removed before RMSD calculation\n";

// Starts the tool's single error line; the missing-file test shows the tool may print a line
// without it before that one.
const std::string kErrorPrefix = "tolva:4.0: ";

}  // namespace

TEST(CommandLine, NoArgumentPrintsUsageOnly)
{
  ToolRun run = run_tolva({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kUsage);
  EXPECT_EQ(run.err, "");
}

TEST(CommandLine, HelpOptionsPrintUsageAndHelp)
{
  // -H and -? appear nowhere in the help text yet must print the same usage and help as -h.
  for (const char* option : {"-h", "-H", "-?"}) {
    ToolRun run = run_tolva({option});
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_EQ(run.out, kUsage + kHelp) << option;
  }
}

TEST(CommandLine, OptionErrorsPrintHelpAndFail)
{
  // A script that misspells an option is told so by the status too.
  const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
    {{"-x", "a.pdb"}, "invalid option -- 'x'"},
    {{"-c", "-:", "a.pdb"}, "invalid option -- ':'"},
    {{"-o"}, "requires an argument -- 'o'"},
    {{"-c", "-j"}, "requires an argument -- 'j'"},
  };
  // Each row must fail with status 1 and print the full help to stdout; only a substring of the
  // option-parser's message is checked on stderr, so its exact wording may vary.
  for (const auto& row : rows) {
    ToolRun run = run_tolva(row.first);
    EXPECT_EQ(run.status, 1) << row.second;
    EXPECT_EQ(run.out, kUsage + kHelp) << row.second;
    EXPECT_NE(run.err.find(row.second), std::string::npos) << run.err;
  }
}

TEST(CommandLine, VersionNamesToolAndLibrary)
{
  // The file after -V is never opened: status 0 and empty stderr show that version printing ends
  // the run before any input is read.
  ToolRun run = run_tolva({"-V", "never-read.pdb"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("tolva 4.0 (", 0), 0u) << run.out;
  EXPECT_NE(run.out.find(")\ntessel 1.3\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST(CommandLine, TooFewFilesIsTheErrorLine)
{
  // -c and -v alone give zero files, below the minimum the comparison needs.
  ToolRun none = run_tolva({"-c", "-v"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, kErrorPrefix + "Not enough files for rmsd comparison\n");
}

TEST(CommandLine, MissingFileIsTheErrorLine)
{
  TempDir dir;
  // The first missing file yields two lines: one with the system's reason, then the prefixed error
  // line; the second path is never reported.
  ToolRun run = run_tolva({dir.file("absent.pdb"), dir.file("other.pdb")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "File " + dir.file("absent.pdb") + " No such file or directory\n" + kErrorPrefix + "File " +
                       dir.file("absent.pdb") + " not found.\n");
  EXPECT_EQ(run.out, "");
}

TEST(CommandLine, MissingListFileIsReportedWithTheSystemsReason)
{
  ToolRun run = run_tolva({"-i", "/no/such/list", "a.pdb"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "file named \"/no/such/list\" failed to open: No such file or directory\n");
}

TEST(CommandLine, BadJobCountsAreErrors)
{
  // A negative count, a non-number and an over-large count are each rejected with the same message
  // echoing the argument.
  for (const char* count : {"-3", "many", "100000"}) {
    ToolRun run = run_tolva({"-j", count, "a.pdb", "b.pdb"});
    EXPECT_EQ(run.status, 1) << count;
    EXPECT_EQ(run.err, kErrorPrefix + "Invalid number of jobs: " + count + "\n");
  }
}

// The manual page: groff finds nothing to warn of, and its entries under
// OPTIONS are the options -h tells of, no more and no fewer: the letters
// of the usage line and of the help's lines (only the help has -n).
TEST(CommandLine, ManualPageHasAnEntryForEachOptionOfTheHelp)
{
  const std::string page = std::string(TOLVA_SOURCE_DIR) + "/doc/tolva.1";
  // -ww turns on all warnings and -z discards formatted output, so any text on stdout or stderr is
  // a warning.
  ToolRun groff = run_program("/usr/bin/groff", {"-man", "-ww", "-z", page});
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.out + groff.err, "");
  const std::string text = read_file(page);
  const size_t options = text.find("\n.SH OPTIONS\n");
  ASSERT_NE(options, std::string::npos);
  // Runs from the OPTIONS heading to the next .SH; if none follows, find gives npos and substr
  // keeps the rest of the page.
  const std::string section = text.substr(options, text.find("\n.SH ", options + 1) - options);
  // An entry is the tag line after .TP: `.B \-c`, `.BI \-o " file"`; each
  // option it names counts.
  std::set<char> entries;
  // The tag pattern accepts .B, .BI and .BR lines; the letter pattern collects every character
  // after an escaped dash, so one tag can name several options.
  const std::regex tag("\n\\.TP\n\\.B[IR]? ([^\n]*)"), letter("\\\\-(.)");
  for (std::sregex_iterator t(section.begin(), section.end(), tag), end; t != end; ++t) {
    const std::string line = (*t)[1];
    for (std::sregex_iterator l(line.begin(), line.end(), letter); l != end; ++l) entries.insert((*l)[1].str()[0]);
  }
  const std::string help = run_tolva({"-h"}).out;
  ASSERT_EQ(help, kUsage + kHelp);
  std::set<char> told;
  // Matches a dash and letters ended by ']' or a space: "[-a exp]" yields a, "[-j [N]]" yields j,
  // and "[file ...]" yields nothing.
  const std::regex usage("\\[-([A-Za-z]+)[] ]");
  const std::string first = help.substr(0, help.find('\n'));
  for (std::sregex_iterator u(first.begin(), first.end(), usage), end; u != end; ++u)
    for (char c : (*u)[1].str()) told.insert(c);
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);)
    if (line.size() > 3 && line.compare(0, 3, "  -") == 0) told.insert(line[3]);
  // 14 letters from the usage line plus n from the help; a duplicate in both adds nothing to the
  // set.
  EXPECT_EQ(told.size(), 15u);
  // Both sets iterate in sorted order, so equal strings mean the manual and the help name exactly
  // the same options.
  EXPECT_EQ(std::string(entries.begin(), entries.end()), std::string(told.begin(), told.end()));
}
