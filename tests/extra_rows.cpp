/*
 * Holds the added rows in three lists that last for the whole process; each add appends a row and
 * hands the whole list over again, and each clear empties the list and hands over an empty one.
 */
#include "extra_rows.h"

#include <utility>
#include <vector>

#include "screens/settings_screen.h"

namespace qc {

namespace {

// Made at the first call, so no static initialisation order matters; tests in one process share
// it.
std::vector<ExtraApp>& apps() {
    static std::vector<ExtraApp> added;
    return added;
}

std::vector<SwitchLook>& switches() {
    static std::vector<SwitchLook> added;
    return added;
}

std::vector<SaveFile>& save_rows() {
    static std::vector<SaveFile> added;
    return added;
}

}  // namespace

void add_extra_app(ExtraApp app) {
    apps().push_back(std::move(app));
    use_added_apps(apps());
}

void clear_extra_apps() {
    apps().clear();
    use_added_apps({});
}

void add_extra_switch(SwitchLook look) {
    switches().push_back(std::move(look));
    use_added_switches(switches());
}

void clear_extra_switches() {
    switches().clear();
    use_added_switches({});
}

void add_extra_save_file(SaveFile row) {
    save_rows().push_back(std::move(row));
    use_added_save_files(save_rows());
}

void clear_extra_save_files() {
    save_rows().clear();
    use_added_save_files({});
}

}  // namespace qc
