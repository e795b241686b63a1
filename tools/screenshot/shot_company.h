#pragma once
// A real company for the pictures: a temporary home with its own profile and
// data folder, and a new SKR03 company made there from the shipped templates
// beside the program (libkorvax.so and "Standard"/"Vorlagen" in its folder).

#include "platform/profile_store.h"

#include <string>

// Points XDG_CONFIG_HOME and XDG_DATA_HOME into a temporary folder whose
// profile has DATAPATH on its own "daten/"; the destructor puts the old
// values back and removes the folder.
class ShotHome {
public:
    ShotHome();
    ~ShotHome();
    ShotHome(const ShotHome&) = delete;
    ShotHome& operator=(const ShotHome&) = delete;

    bool Ready() const { return !folder_.empty(); }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::string oldConfig_, oldData_;
    bool hadConfig_ = false, hadData_ = false;
};

extern const char* const kShotCompanyName;

// Binds the engine and makes and opens a new SKR03 company kShotCompanyName
// in the data folder; the engine's set-up dialogs of the new tables are
// closed as they come up. False (with a note on standard error) without the
// engine or the templates.
bool OpenNewShotCompany();
