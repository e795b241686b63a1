#include "korvax/core/database_file_layer.h"

namespace korvax {

void InstallFileLayer(TFileLayer* layer) { zlv::installFileLayer(layer); }

} // namespace korvax
