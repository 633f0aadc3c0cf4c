#include "yFuzzPaths.h"

#include <limits.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The flags of libFuzzer whose value names a file or a folder ("," separates several
// for -seed_inputs).
const char* const kPathFlags[] = {
    "-artifact_prefix=", "-exact_artifact_path=", "-dict=",        "-merge_control_file=",
    "-features_dir=",    "-mutation_graph_file=", "-seed_inputs=", "-data_flow_trace=",
};

std::string Absolute(const std::string& base, const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return base + path;
}

// Every path of a comma-separated list made absolute.
std::string AbsoluteList(const std::string& base, const std::string& list) {
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t comma = list.find(',', at);
        const std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!item.empty()) out += (out.empty() ? "" : ",") + Absolute(base, item);
        if (comma == std::string::npos) return out;
        at = comma + 1;
    }
}

}  // namespace

void yFuzzResolvePaths(int* argc, char*** argv) {
    char cwd[PATH_MAX];
    if (!argc || !argv || !*argv || !getcwd(cwd, sizeof cwd)) return;
    const std::string base = std::string(cwd) + "/";

    // The rewritten command line lives as long as the process: libFuzzer keeps the
    // pointers it is handed.
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    args.clear();
    bool artifactPrefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i] ? (*argv)[i] : "";
        if (i == 0) {
            // The program stays as given: libFuzzer refuses a changed argv[0].
        } else if (arg.empty() || arg[0] != '-') {
            arg = Absolute(base, arg);
        } else {
            for (const char* flag : kPathFlags) {
                const std::string name(flag);
                if (arg.compare(0, name.size(), name) != 0) continue;
                const std::string value = arg.substr(name.size());
                if (name == "-artifact_prefix=") {
                    artifactPrefix = true;
                    arg = name + Absolute(base, value);
                } else if (name == "-seed_inputs=") {
                    // "@file" names a file that lists the inputs.
                    arg = name + (value.size() > 1 && value[0] == '@' ? "@" + Absolute(base, value.substr(1))
                                                                      : AbsoluteList(base, value));
                } else if (!value.empty()) {
                    arg = name + Absolute(base, value);
                }
                break;
            }
        }
        args.push_back(arg);
    }
    if (!artifactPrefix) args.insert(args.begin() + 1, "-artifact_prefix=" + base);
    pointers.clear();
    for (std::string& a : args) pointers.push_back(&a[0]);
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
}
