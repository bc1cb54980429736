#pragma once
// Rows a test adds to the game's own tables before the game is made: an app
// with its menu row, a switch with its settings row and preferences member, a
// save file's row. Each clear_* leaves the game's own table again. They keep
// the test's rows here and hand them to the game through its use_added_* seams.
#include "model/save_files.h"
#include "screens/apps.h"
#include "screens/switch_row.h"

namespace qc {

void add_extra_app(ExtraApp app);
void clear_extra_apps();

// The switch's member joins the preferences file, which holds its value
// (Preferences::is_on).
void add_extra_switch(SwitchLook look);
void clear_extra_switches();

void add_extra_save_file(SaveFile row);
void clear_extra_save_files();

}  // namespace qc
