/*
 * Turns korvanwave's argument words into a call of one command runner. runKorvanwave answers help
 * and version itself, then gives the words after the command to parse, together with the options
 * that command accepts. It checks the number of files and the required values, turns numeric
 * values into numbers, and calls the runner. Every problem found before the runner ends in usage,
 * and the runner's own exit status is passed back unchanged.
 */
#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

#include "korvan_version.h"
#include "render/paper_output.h"
#include "velocity_from_length.h"

namespace korvan::wavetool {

// Written whole on out for --help, -h or help as the command, and for --help or -h anywhere after
// the command.
const char* const HelpText =
    "usage: korvanwave COMMAND [OPTIONS] FILE...\n"
    "Reads the instrument's stored wave files (.tdr, .sim, .pcm).\n"
    "\n"
    "commands:\n"
    "  info [--json] FILE...          the header fields, as a table or as JSON\n"
    "  csv FILE                       the samples of both traces with index, time (ns)\n"
    "                                 and distance (m) from the launch\n"
    "  plot [--grid] FILE -o OUT.png|OUT.pdf\n"
    "                                 the traces as the instrument draws them, with\n"
    "                                 the cursors; --grid shows the display's grid\n"
    "  find FILE...                   the automatic fault search: kind and distance\n"
    "  check FILE...                  validate; exit status 1 when a file is bad\n"
    "  diff [--tolerance N] A B       the first sample where wave A of the two files\n"
    "                                 parts by more than N counts (default 1)\n"
    "  locate --a FILE --b FILE --length METRES [--stored]\n"
    "                                 two-ended location of one fault measured from\n"
    "                                 both ends; --stored uses the files' fault\n"
    "                                 distances instead of the automatic search\n"
    "  velocity --length METRES FILE  the velocity that puts the automatic search's\n"
    "                                 point (the far end of a cable of known length)\n"
    "                                 at METRES, with its ± from one sample and from\n"
    "                                 the length's last digit\n"
    "  report [--grid] FILE... -o OUT.pdf\n"
    "                                 the test report, one page per file\n"
    "\n"
    "\n"
    "  --help, -h                     this text; --version: the version\n"
    "\n"
    "Every distance carries its ± (half a sample interval). Exit status: 0 good,\n"
    "1 a file could not be used, 2 a usage error.\n";

namespace {

using Path = std::filesystem::path;

// Every usage error of the command line ends here, so all of them share one format and the exit
// status ExitUsage.
int usage(Streams io, const std::string& message) {
    io.err << "korvanwave: " << message << "\nTry 'korvanwave --help'.\n";
    return ExitUsage;
}

// The words after the command: flags (with or without a value) and files.
struct Parsed {
    // The words taken as files, in their order; a lone '-', an empty word and every word after
    // '--' count too.
    std::vector<Path> files;
    // Each value option given, with the word that followed it; a second use is an error, not an
    // overwrite.
    std::map<std::string, std::string> values;
    std::map<std::string, bool> flags;
    // The first problem found; empty when the words parsed, and parse returns as soon as it is
    // set.
    std::string error;
};

// Sorts the words against the two option lists; a word starting with '-' that is in neither is an
// error. A value option takes the next word whatever it is, so '-o --grid' names the output
// '--grid'. Example with value option -o and flag --grid: the words -o out.png a.tdr --grid give
// values {-o: out.png}, flags {--grid} and files {a.tdr}. Repeating a flag is accepted.
Parsed parse(std::span<const std::string> words, const std::vector<std::string>& valueOptions,
             const std::vector<std::string>& flagOptions) {
    Parsed p;
    bool filesOnly = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (filesOnly || w.empty() || w[0] != '-' || w == "-") {
            p.files.emplace_back(w);
            continue;
        }
        if (w == "--") {
            filesOnly = true;
            continue;
        }
        if (std::find(flagOptions.begin(), flagOptions.end(), w) != flagOptions.end()) {
            p.flags[w] = true;
            continue;
        }
        if (std::find(valueOptions.begin(), valueOptions.end(), w) != valueOptions.end()) {
            if (i + 1 >= words.size()) {
                p.error = w + " needs a value";
                return p;
            }
            if (p.values.count(w) != 0) {
                p.error = w + " is given twice";
                return p;
            }
            p.values[w] = words[++i];
            continue;
        }
        p.error = "unknown option " + w;
        return p;
    }
    return p;
}

// Accepts only text that strtod consumes to its end and that gives a finite number above zero.
// '12.5' gives 12.5 and '1e3' gives 1000; '12.5m' stops before 'm', '0' is not above zero, and
// '1e999' overflows and sets errno, so these give nothing.
std::optional<double> positiveNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || v <= 0)
        return std::nullopt;
    return v;
}

// Only plain decimal digits, so a sign or a space is refused. At most nine of them keep the value
// below 1,000,000,000, inside int, so atoi cannot overflow; '0' is accepted.
std::optional<int> countsOf(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    return std::atoi(text.c_str());
}

}  // namespace

// Only the first word decides, matching the names runKorvanwave uses for plot and report; main
// builds the Qt application from this answer before any parsing.
bool commandPaints(std::span<const std::string> args) {
    return !args.empty() && (args[0] == "plot" || args[0] == "report");
}

int runKorvanwave(std::span<const std::string> args, Streams io) {
    if (args.empty()) return usage(io, "no command given");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        io.out << HelpText;
        return ExitGood;
    }
    if (command == "--version") {
        io.out << "korvanwave " << Version << "\n";
        return ExitGood;
    }
    // A help word anywhere after the command wins before any parsing, so 'korvanwave diff x
    // --help' prints the help although diff's words are wrong; a '--help' given as an option's
    // value is caught here too.
    const std::span<const std::string> rest = args.subspan(1);
    for (const std::string& w : rest)
        if (w == "--help" || w == "-h") {
            io.out << HelpText;
            return ExitGood;
        }

    if (command == "info" || command == "find" || command == "check") {
        const Parsed p = parse(
            rest, {},
            command == "info" ? std::vector<std::string>{"--json"} : std::vector<std::string>{});
        if (!p.error.empty()) return usage(io, p.error);
        if (p.files.empty()) return usage(io, command + " needs at least one file");
        if (command == "info") return runInfo(p.files, p.flags.count("--json") != 0, io);
        if (command == "find") return runFind(p.files, io);
        return runCheck(p.files, io);
    }
    if (command == "csv") {
        const Parsed p = parse(rest, {}, {});
        if (!p.error.empty()) return usage(io, p.error);
        if (p.files.size() != 1) return usage(io, "csv takes one file");
        return runCsv(p.files[0], io);
    }
    // -o is checked before the files, so with neither given the message asks for the output.
    // report takes any number of files and plot exactly one.
    if (command == "plot" || command == "report") {
        const Parsed p = parse(rest, {"-o"}, {"--grid"});
        if (!p.error.empty()) return usage(io, p.error);
        if (p.values.count("-o") == 0) return usage(io, command + " needs -o OUTPUT");
        if (p.files.empty()) return usage(io, command + " needs a file");
        const bool grid = p.flags.count("--grid") != 0;
        if (command == "plot") {
            if (p.files.size() != 1) return usage(io, "plot takes one file");
            return runPlot(p.files[0], p.values.at("-o"), grid, io);
        }
        return runReport(p.files, p.values.at("-o"), grid, io);
    }
    if (command == "diff") {
        const Parsed p = parse(rest, {"--tolerance"}, {});
        if (!p.error.empty()) return usage(io, p.error);
        if (p.files.size() != 2) return usage(io, "diff takes two files");
        // Without --tolerance, one count of difference is still allowed; countsOf refuses negative
        // values, so the smallest tolerance is 0.
        int tolerance = 1;
        if (p.values.count("--tolerance") != 0) {
            const std::optional<int> t = countsOf(p.values.at("--tolerance"));
            if (!t) return usage(io, "--tolerance takes a whole number of counts");
            tolerance = *t;
        }
        return runDiff(p.files[0], p.files[1], tolerance, io);
    }
    if (command == "locate") {
        const Parsed p = parse(rest, {"--a", "--b", "--length"}, {"--stored"});
        if (!p.error.empty()) return usage(io, p.error);
        // locate gets both files only through --a and --b; a bare file word is refused rather than
        // assigned to either end.
        if (!p.files.empty()) return usage(io, "locate takes its files as --a FILE --b FILE");
        for (const char* needed : {"--a", "--b", "--length"})
            if (p.values.count(needed) == 0)
                return usage(io, std::string("locate needs ") + needed);
        // The length becomes a number here, so '0', 'abc' or an overflowing value stop before
        // runLocate is called.
        const std::optional<double> length = positiveNumber(p.values.at("--length"));
        if (!length) return usage(io, "--length takes the cable's length in metres, above 0");
        return runLocate(p.values.at("--a"), p.values.at("--b"), *length,
                         p.flags.count("--stored") != 0, io);
    }
    if (command == "velocity") {
        const Parsed p = parse(rest, {"--length"}, {});
        if (!p.error.empty()) return usage(io, p.error);
        if (p.values.count("--length") == 0) return usage(io, "velocity needs --length");
        if (p.files.size() != 1) return usage(io, "velocity takes one file");
        // Unlike locate's, this length goes on as the text typed once writtenLength accepts it;
        // the help promises a ± from the length's last digit.
        const std::string& length = p.values.at("--length");
        if (!writtenLength(length))
            return usage(io,
                         "--length takes the cable's length in metres as a plain decimal "
                         "number above 0");
        return runVelocity(p.files[0], length, io);
    }
    return usage(io, "unknown command " + command);
}

}  // namespace korvan::wavetool
