#pragma once
// Every process-wide hook of the actions. The dialogs' layer installs the
// plug-in chooser (InstallUiHooks); tests put doubles in place. Each setter
// gives what was installed before; nullptr restores the default.

#include <string>

namespace korvax {

// Hands a merged document to the desktop: print (through "lp" when CUPS is
// installed, else it is opened) or open (xdg-open), the file as the one
// argument. The default does that; tests record the hand-overs.
using DocumentHandOver = bool (*)(const std::string& path, bool print);
DocumentHandOver SetDocumentHandOver(DocumentHandOver handOver);
bool HandOverDocument(const std::string& path, bool print);

// Asks for a plug-in library (a file dialog); true with its path. Without
// one installed nothing is chosen.
using PluginLibraryChooser = bool (*)(std::string& path);
PluginLibraryChooser SetPluginLibraryChooser(PluginLibraryChooser chooser);
bool ChoosePluginLibrary(std::string& path);

} // namespace korvax
