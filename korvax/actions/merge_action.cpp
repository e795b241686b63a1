// Kinds 13 and 14: each entry merged into a template, written as
// "[n]<template name>" into the output folder (the engine's working folder
// when none is given) and handed to the desktop to print or open.

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "korvax/actions/actions.h"
#include "korvax/actions/document_merge.h"
#include "korvax/actions/hooks.h"
#include "korvax/base/file_helpers.h"
#include "korvax/base/native_path.h"
#include "korvax/base/path_helpers.h"
#include "korvax/core/frame.h"
#include "korvax/core/module.h"
#include "platform/file_lookup.h"
#include "platform/ui_services.h"

namespace korvax {

namespace {

bool DefaultHandOver(const std::string& path, bool print)
{
    const std::string native = NativePath(path);
    // Printing goes to CUPS when it is there; otherwise the document is
    // opened, and the user prints from its program.
    if (print && ::access("/usr/bin/lp", X_OK) == 0)
        return zlv::runProgram("/usr/bin/lp", {"--", native}, false) == 0;
    return zlv::ui().openWithDesktop(path);
}

DocumentHandOver g_handOver = nullptr;
PluginLibraryChooser g_chooser = nullptr;

// Files written into folders the caller named, deleted when the library goes.
class UnloadFiles {
public:
    ~UnloadFiles()
    {
        for (const std::string& path : paths_)
            ::unlink(path.c_str());
    }
    void Add(const std::string& nativePath)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& known : paths_)
            if (known == nativePath)
                return;
        paths_.push_back(nativePath);
    }

private:
    std::mutex mutex_;
    std::vector<std::string> paths_;
};

UnloadFiles& FilesAtUnload()
{
    static UnloadFiles files;
    return files;
}

} // namespace

DocumentHandOver SetDocumentHandOver(DocumentHandOver handOver)
{
    DocumentHandOver previous = g_handOver;
    g_handOver = handOver;
    return previous;
}

bool HandOverDocument(const std::string& path, bool print)
{
    return g_handOver ? g_handOver(path, print) : DefaultHandOver(path, print);
}

PluginLibraryChooser SetPluginLibraryChooser(PluginLibraryChooser chooser)
{
    PluginLibraryChooser previous = g_chooser;
    g_chooser = chooser;
    return previous;
}

bool ChoosePluginLibrary(std::string& path) { return g_chooser && g_chooser(path); }

void DeleteAtUnload(const std::string& path) { FilesAtUnload().Add(NativePath(path)); }

Outcome RunMergeAction(TDBManager& db, const ActionRequest& request)
{
    const std::string templatePath = request.name.value_or(std::string());
    std::string templateText;
    if (templatePath.empty() || !FileExists(templatePath) || IsDirectory(templatePath)
        || MergeFormatOf(templatePath) == MergeFormat::Refused || !ReadEngineFile(templatePath, templateText)
        || templateText.find('\0') != std::string::npos)
        return Outcome::Refused(kErrorInputData);
    std::string folder = request.outputFolder ? *request.outputFolder : EngineWorkingFolder();
    AddTrailingBackslash(folder);
    if (folder.empty())
        return Outcome::Refused(kErrorFileWrite);
    std::string name;
    ExtractFileName(templatePath, name);
    const bool print = request.kind == KORVAX_OPTION_MERGE_PRINT;
    for (std::size_t i = 0; i < request.ids.size(); ++i) {
        const std::string output = folder + "[" + std::to_string(i + 1) + "]" + name;
        // A document that could not be written is neither printed nor opened.
        if (!MergeTemplate(db, request.ids[i], templatePath, templateText, output))
            return Outcome::Refused(kErrorFileWrite);
        if (request.outputFolder)
            DeleteAtUnload(output);
        HandOverDocument(output, print);
    }
    return Outcome::Done();
}

} // namespace korvax
