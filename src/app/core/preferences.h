#pragma once
// The preferences file: the settings and the bounds of the main, log and
// HTML viewer windows, kept from one run to the next as 17 length-prefixed
// items in "VelorinPrefs/Velorin_Preferences.txt" of the user's
// configuration folder.

#include <QString>

namespace Module1 {

QString preferencesFile();

// Reads the file into Module1 once at start-up. Without a file it stores the
// first-run values, writes them and reads them back. A file that cannot be
// read, or ends early, leaves every item it did not give at its first-run
// value and shows "Err. (loadprefs).". Needs Module1::sc_wdd.
void load_pref();

// Writes the items from Module1, replacing the file atomically: a failed
// save shows its message and leaves the old file as it was.
void save_pref();

}  // namespace Module1
