#pragma once
// The print-out on a paged Qt device: a PDF writer by default, a printer of
// the system when the preview has one. The device's painter works in device
// dots from the top-left corner of its paint area, which is the printable
// area of the page.

#include <QPageLayout>

#include <cstdint>
#include <string>

#include "korvax/print/layout/print_units.h"

class QPagedPaintDevice;

namespace korvax {

class TQarnexPrintOut;

// Paper size and unprintable margins of the device's page layout.
PageMetrics DeviceMetrics(const QPageLayout& layout);

// Lays the print-out out for the device (at its resolution) and draws every
// page on it; gives the number of pages drawn.
int32_t PrintToDevice(TQarnexPrintOut& out, QPagedPaintDevice& device, int dpi);

// Resolution of the PDF files the engine writes.
constexpr int kPdfDpi = 600;

// Writes the print-out as a PDF file that replaces the file at path (a
// file-system name) only once it is complete: on the page layout given, or
// A4 without margins in the set-up's orientation. False, with the reason,
// when nothing was written.
bool WritePrintOutPdf(TQarnexPrintOut& out, const std::string& path, const std::string& title,
                      int32_t* pages, std::string* errorText, const QPageLayout* layout = nullptr);

} // namespace korvax
