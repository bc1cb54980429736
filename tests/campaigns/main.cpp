// quibbet-campaigns: kill | soak, with the lengths on the command line.
//   quibbet-campaigns kill [--kills N] [--kind K]... [--seed S]   (K: a kind of save, see usage)
//   quibbet-campaigns soak [--rounds N] [--seed S]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "campaigns.h"

namespace {

int usage() {
    std::string kinds;
    for (const std::string& k : qc::campaign::kill_kinds()) kinds += (kinds.empty() ? "" : ", ") + k;
    std::fprintf(stderr,
                 "usage: quibbet-campaigns kill [--kills N] [--kind K]... [--seed S]\n"
                 "       quibbet-campaigns soak [--rounds N] [--seed S]\n"
                 "kinds: %s (all when none is given)\n",
                 kinds.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // A failing kill or round shows at once, even when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2) return usage();
    const std::string what = argv[1];
    int count = -1;
    unsigned long long seed = std::random_device{}();
    std::vector<std::string> kinds;
    for (int k = 2; k < argc; ++k) {
        const std::string a = argv[k];
        if (k + 1 >= argc) return usage();
        const std::string v = argv[++k];
        if (a == "--kills" || a == "--rounds") count = std::atoi(v.c_str());
        else if (a == "--seed") seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (a == "--kind") kinds.push_back(v);
        else return usage();
    }
    std::printf("seed %llu (run again with --seed %llu)\n", seed, seed);
    std::fflush(stdout);
    if (what == "kill") {
        if (kinds.empty()) kinds = qc::campaign::kill_kinds();
        return qc::campaign::kill_campaign(kinds, count < 0 ? 20 : count, seed);
    }
    if (what == "soak") return qc::campaign::soak_campaign(count < 0 ? 50 : count, seed);
    return usage();
}
