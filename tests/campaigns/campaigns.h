#pragma once
// Campaigns that prove the saves hold: kills at random moments and a long
// soak. Each prints its counts; `make test` runs short forms, `make soak` the
// full lengths.
#include <string>
#include <vector>

namespace qc::campaign {


int kill_campaign(const std::vector<std::string>& kinds, int kills_per_kind, unsigned long long seed);
int soak_campaign(int rounds, unsigned long long seed);

}  // namespace qc::campaign
