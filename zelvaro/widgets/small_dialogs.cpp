/*
 * Draws the program's picture in code and builds the small windows around it. LogoPicture serves
 * both the splash, at full size, and the information window, at half width. The hint reads its
 * flag from the profile when constructed and writes it back when destroyed, so the profile has to
 * outlive it. The memo passes its text through public fields: the caller sets them before exec,
 * which loads them into the widgets, and accept takes the text back.
 */
#include "zelvaro/widgets/small_dialogs.h"

#include "platform/profile_store.h"
#include "zelvaro/widgets/link_ctrl.h"
#include "zelvaro/widgets/hints.h"
#include "zelvaro/widgets/qt_shell.h"
#include "zelvaro/widgets/version.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zelvaro {

QImage LogoPicture()
{
    // The pixels start out uninitialised and the format has no alpha, so the gradient below has to
    // fill the whole rectangle before anything else is drawn.
    QImage image(320, 139, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 139);
    sky.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    sky.setColorAt(1, QColor(0x2e, 0x86, 0x8c));
    p.fillRect(image.rect(), sky);
    // A ledger's lines under the name.
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    // Gives six lines, at y = 88, 98, 108, 118, 128 and 138; 138 is the last row of the 139 high
    // picture.
    for (int y = 88; y < 139; y += 10) p.drawLine(24, y, 296, y);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.drawLine(200, 84, 200, 139);
    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(46);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 14, 320, 60), Qt::AlignCenter, QString::fromLatin1(kProductName));
    QFont sub(QStringLiteral("Liberation Sans"));
    sub.setPixelSize(14);
    p.setFont(sub);
    p.drawText(QRect(0, 64, 320, 20), Qt::AlignCenter,
               QStringLiteral("Buchhaltung  ·  Version %1").arg(QString::fromLatin1(kVersionText)));
    return image;
}

CLogoDialog::CLogoDialog(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
                                            picture_(LogoPicture())
{
    // close() therefore also destroys the object: create it with new, and keep no plain pointer to
    // it past the click or the timeout.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(picture_.size());
    // Single shot, and not started here: the 2000 ms begin in showEvent, so time spent between
    // construction and showing does not shorten the display.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

void CLogoDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred on the full screen area, including its offset: on 1920 x 1080 at 0,0 the 320 x
        // 139 picture goes to x = 800 and y = 470.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    timer_.start(2000);
}

void CLogoDialog::OnTimer()
{
    timer_.stop();
    close();
}

void CLogoDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

void CLogoDialog::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    timer_.stop();
    close();
}

CHintDlg::CHintDlg(int number, zlv::ProfileStore& profile, QWidget* parent)
    : QDialog(parent), number_(number), profile_(profile), doNotShow_(HintSuppressed(profile, number) ? 1 : 0)
{
    setWindowTitle(QStringLiteral("Frage:"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(ToQ(HintText(number)), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setMinimumSize(520, 90);
    layout->addWidget(text, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto* row = new QHBoxLayout;
    box_ = new QCheckBox(QStringLiteral("Diese Meldung nicht mehr anzeigen"), this);
    box_->setChecked(doNotShow_ != 0);
    row->addWidget(box_);
    row->addStretch();
    auto* yes = new QPushButton(QStringLiteral("&Ja"), this);
    auto* no = new QPushButton(QStringLiteral("&Nein"), this);
    yes->setDefault(true);
    row->addWidget(yes);
    row->addWidget(no);
    layout->addLayout(row);
    // Both connections name virtual functions of QDialog, so a click on Ja reaches
    // CHintDlg::accept and copies the box before the dialog closes.
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    // Without these calls the box, created first, would come first in the tab order; now it is Ja,
    // Nein, box.
    setTabOrder(yes, no);
    setTabOrder(no, box_);
}

void CHintDlg::accept()
{
    // Only "Ja" takes the box's state; "Nein" leaves the flag as it was.
    doNotShow_ = box_->isChecked() ? 1 : 0;
    QDialog::accept();
}

// Writes on every way out, since the destructor runs after Ja, Nein and Escape alike. After Nein
// or Escape doNotShow_ still holds the value read in the constructor, so that same value is stored
// again.
CHintDlg::~CHintDlg() { SetHintSuppressed(profile_, number_, doNotShow_ != 0); }

CMemoDlg::CMemoDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Nachricht"));
    auto* layout = new QVBoxLayout(this);
    edit_ = new QPlainTextEdit(this);
    edit_->setMinimumSize(480, 260);
    layout->addWidget(edit_, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Loads the public fields at each call, so one dialog can be run again with other contents. An
// empty caption leaves the window title as it stands, at first "Nachricht".
int CMemoDlg::exec()
{
    edit_->setPlainText(ToQ(text));
    edit_->setReadOnly(readOnly);
    if (!caption.empty()) setWindowTitle(ToQ(caption));
    return QDialog::exec();
}

void CMemoDlg::accept()
{
    // A read-only text cannot have changed; keep it byte for byte.
    if (!readOnly) text = FromQ(edit_->toPlainText());
    QDialog::accept();
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Info über Zelvaro"));
    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(LogoPicture().scaledToWidth(160, Qt::SmoothTransformation)));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(QStringLiteral("Zelvaro Version %1").arg(QString::fromLatin1(kVersionText)), this));
    auto* purpose = new QLabel(this);
    purpose->setTextFormat(Qt::PlainText);
    purpose->setText(QStringLiteral("Buchhaltung für kleine Unternehmen und Freiberufler"));
    column->addWidget(purpose);
    // Where the forms and rules the program works by are published: the tax
    // administration's portal (where the returns are filed) and the federal
    // ministry of finance (depreciation tables, forms).
    const struct {
        int id;
        const char* url;
        const char* site;
    } links[] = {{1001, "https://www.elster.de", "ELSTER, das Online-Finanzamt der Steuerverwaltung"},
                 {1002, "https://www.bundesfinanzministerium.de", "Bundesministerium der Finanzen"}};
    column->addSpacing(8);
    for (const auto& l : links) {
        auto* link = new CJRTSLinkCtrl(this);
        link->setObjectName(QStringLiteral("link%1").arg(l.id));
        link->SetUrl(l.url);
        link->SetText(l.url);
        link->SetToolTipText(l.site);
        // Left alignment keeps the link at its own width instead of stretching it across the
        // column.
        column->addWidget(link, 0, Qt::AlignLeft);
    }
    column->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignRight);
    layout->addLayout(column);
}

} // namespace zelvaro
