/*
 * Lays a print-out out for a paged Qt device and paints its pages there. WritePrintOutPdf builds
 * the PDF in memory by passing a QPdfWriter to PrintToDevice, then writes the finished bytes to
 * the path in one step.
 */
#include "korvax/print/layout/print_device.h"

#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include "korvax/print/layout/print_out.h"
#include "korvax/print/layout/qt_print_surface.h"
#include "platform/atomic_file.h"

namespace korvax {

// Qt's millimetres become tenths of a millimetre: the 210 mm width of A4 gives 2100.
PageMetrics DeviceMetrics(const QPageLayout& layout)
{
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    PageMetrics m;
    m.width = static_cast<float>(full.width() * 10);
    m.height = static_cast<float>(full.height() * 10);
    m.unprintableLeft = static_cast<float>(margins.left() * 10);
    m.unprintableTop = static_cast<float>(margins.top() * 10);
    m.unprintableRight = static_cast<float>(margins.right() * 10);
    m.unprintableBottom = static_cast<float>(margins.bottom() * 10);
    return m;
}

int32_t PrintToDevice(TQarnexPrintOut& out, QPagedPaintDevice& device, int dpi)
{
    // One measurer serves both layout and painting, so text is drawn with the measurements its
    // lines were laid out by. Layout must run first, since it settles the page count.
    QtTextMeasurer measurer(dpi);
    {
        PrintSurface layoutSurface(measurer);
        out.Layout(layoutSurface, DeviceMetrics(device.pageLayout()));
    }
    if (out.PageCount() == 0)
        return 0;
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing, false);
    PainterSurface surface(painter, measurer);
    for (int32_t page = 1; page <= out.PageCount(); ++page) {
        // The device already stands on its first page when painting begins, so a new one is needed
        // only from page 2 on.
        if (page > 1) {
            device.newPage();
            surface.NewPage();
        }
        out.PrintPage(page, surface);
    }
    painter.end();
    return out.PageCount();
}

bool WritePrintOutPdf(TQarnexPrintOut& out, const std::string& path, const std::string& title, int32_t* pages,
                      std::string* errorText, const QPageLayout* layout)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The inner block ends the writer's life before the buffer is read.
    int32_t count = 0;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDpi);
        writer.setTitle(QStringFrom1252(title));
        writer.setCreator(QStringFrom1252(title));
        writer.setPageLayout(layout ? *layout
                                    : QPageLayout(QPageSize(QPageSize::A4),
                                                  out.Setup().Landscape ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait,
                                                  QMarginsF(0, 0, 0, 0)));
        count = PrintToDevice(out, writer, kPdfDpi);
    }
    if (pages)
        *pages = count;
    // With no pages the function leaves before the write, so an existing file at path stays as it
    // was.
    if (count == 0) {
        if (errorText)
            *errorText = "nothing to print";
        return false;
    }
    return zlv::writeFileAtomically(path, std::string_view(buffer.data().constData(), buffer.data().size()),
                                    errorText);
}

} // namespace korvax
