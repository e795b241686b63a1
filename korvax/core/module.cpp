// Start and exit of the engine module: the process-wide records get their
// start values and the engine's working folder is made when the library is
// loaded; when it is unloaded every open database is closed (a modified one
// is saved by its close, or written to its recovery file when that save
// fails) and the working folder goes with everything in it.

#include <memory>

#include "korvax/base/native_path.h"
#include "korvax/base/temp_directory.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "korvax/core/hooks.h"
#include "korvax/core/module.h"
#include "platform/file_layer.h"
#include "platform/ui_services.h"

namespace korvax {

namespace {

struct EngineModule {
    EngineModule()
    {
        TDBPoolManager::Instance();
        // The file layers and the headless UI services are made before this
        // module object is complete, so they are destroyed after it: the
        // closing at unload still saves and reports through them.
        EngineFileLayer();
        zlv::systemFileLayer();
        zlv::ui();
        ResetFrameState();
        workingFolder = std::make_unique<TTempDirectory>("~baltrune_global");
    }
    ~EngineModule()
    {
        try {
            TDBPoolManager::Instance().CloseAllAtExit();
            UnloadSqlLibraries();
        } catch (...) {
            // Nothing can be reported while the library is unloaded.
        }
        workingFolder.reset();
    }

    std::unique_ptr<TTempDirectory> workingFolder;
};

EngineModule g_module;

} // namespace

const std::string& EngineWorkingFolder() { return g_module.workingFolder->Path(); }

} // namespace korvax
