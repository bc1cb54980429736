#pragma once
// A started game in a throw-away folder, on the fake clock and scripted random
// source: what most screen tests begin from.
#include <gtest/gtest.h>

#include "model/progress.h"
#include "screens/game.h"
#include "shell/desktop_host.h"
#include "test_support.h"

namespace qc::test {

class GameFixture : public ::testing::Test {
protected:
    Seams seams;
    GameDir dir;
    Main m;
    Game& game = *m.game;
    Progress& s = m.progress;
};

}  // namespace qc::test
