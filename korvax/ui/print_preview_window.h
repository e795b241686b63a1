#pragma once
// TQRXPreviewWindow: the modal print preview ("Druckvoransicht") of a print
// run. A tool bar with the settings (400), printer set-up (402), print (401)
// and, with print flag 1, date-range (403) buttons and the zoom box; the
// page area (PreviewPages places the pages, the window draws them from
// pages recorded once as QPictures); a status bar with "Seite %d von %d".
//
// The printer is one QPrinter for the process: a printer of the system when
// one is installed, else a PDF printer, so Print then writes a PDF file the
// user names and says so.

#include <QDialog>

#include <memory>
#include <vector>

#include "korvax/ui/print_preview.h"

class QAbstractScrollArea;
class QComboBox;
class QLabel;
class QPicture;
class QPrinter;
class QToolBar;

namespace korvax {

class PrintRun;
class PreviewClient;
class QtTextMeasurer;

// The process's printer, made on first use.
QPrinter& PreviewPrinter();
// True when no printer of the system is installed: the printer writes PDF.
bool PreviewPrinterIsPdf();
// Drops the printer (the library is unloaded).
void ReleasePreviewPrinter();

class TQRXPreviewWindow : public QDialog {
public:
    explicit TQRXPreviewWindow(PrintRun& run, QWidget* parent = nullptr);
    ~TQRXPreviewWindow() override;

    // Sizes the window, fills the zoom box, prepares the printer and the
    // data, lays out the first print-out. False when the print cannot be
    // shown (the message is out); the window is to close then.
    bool SetupWindow();
    // Set up, then run modally until the user closes the window.
    void Execute();

    void CmSettings();
    void CmPrint();
    void CmPrinterSetup();
    void CmDateRange();
    // As when the user picks the zoom entry in the box.
    void SelectZoom(int index);
    // A key in the page area (Qt key, with Ctrl or not).
    void KeyDown(int key, bool ctrl);

    PreviewPages& Pages() { return pages_; }
    QString StatusText() const;
    QComboBox* ZoomBox() const { return zoomBox_; }
    // The page area (a scroll area with the preview's two bars).
    QAbstractScrollArea* Client() const;

    // Draws the pages on screen (the page area's paint).
    void PaintPages(class QPainter& painter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(class QKeyEvent* event) override;

private:
    friend class PreviewClient;
    void ApplyOrientation();
    // Lays the print-out out for the printer and shows the pages at the
    // current zoom.
    void LayoutForPrinter();
    void ClientResized();
    void UpdateStatus();
    double UnitsPerPixel() const;
    const QPicture& PagePicture(int32_t page);

    PrintRun& run_;
    PreviewPages pages_;
    QToolBar* toolBar_;
    QComboBox* zoomBox_;
    PreviewClient* client_;
    QLabel* status_;
    std::unique_ptr<QtTextMeasurer> measurer_;
    std::vector<std::unique_ptr<QPicture>> pictures_;
};

// The runner the print layer calls for a print run (InstallUiHooks).
void RunPrintPreview(PrintRun& run);

} // namespace korvax
