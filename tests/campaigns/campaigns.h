#pragma once
// Campaigns that prove the saves hold: kills at random moments and a long
// soak. Each prints its counts; `make test` runs short forms, `make soak` the
// full lengths.
#include <string>
#include <vector>

namespace qc::campaign {

// The kinds of save the kill campaign knows: one per kind the table of save
// files names (a file's own writes), and the round reset.
std::vector<std::string> kill_kinds();
int kill_campaign(const std::vector<std::string>& kinds, int kills_per_kind, unsigned long long seed);
int soak_campaign(int rounds, unsigned long long seed);

}  // namespace qc::campaign
