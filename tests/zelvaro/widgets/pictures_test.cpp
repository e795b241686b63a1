// The company logo control and the hyperlink control, offscreen.
#include "engine_tables.h"

#include <QBuffer>
#include <QEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <fstream>
#include <memory>

#include "platform/profile_store.h"
#include "zelvaro/base/path_helpers.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/widgets/link_ctrl.h"
#include "zelvaro/widgets/pic_static.h"

using namespace zelvaro;

namespace zlvtest {
namespace {

class PicturesTest : public EngineTableTest {
protected:
    void SetUp() override
    {
        EngineTableTest::SetUp();
        theGlobal.m_FirmenName = "Logo GmbH";
        zlv::ProfileStore().deleteValue("LOGO", "Logo GmbH");
    }
    void TearDown() override
    {
        theGlobal.m_FirmenName.clear();
        EngineTableTest::TearDown();
    }
    std::string Save(const QImage& image, const char* file, const char* format)
    {
        const std::string path = folder + file;
        EXPECT_TRUE(image.save(QString::fromStdString(path), format));
        return path;
    }
    static QImage Red(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(qRgb(255, 0, 0));
        return image;
    }
};

TEST_F(PicturesTest, LogoLookupLoadingAndChoosing)
{
    // No value: the program folder's logo.bmp is written as the value.
    {
        CPicStatic control;
        EXPECT_EQ(zlv::ProfileStore().readString("LOGO", "Logo GmbH", ""), GetProgramFolder() + "logo.bmp");
    }
    const std::string jpg = Save(Red(12, 6), "firma.JPG", "JPG");
    const std::string bmp = Save(Red(5, 5), "firma.bmp", "BMP");
    const std::string png = Save(Red(5, 5), "firma.png", "PNG");
    const std::string jpeg = Save(Red(5, 5), "firma.jpeg", "JPG");
    const std::string broken = folder + "kaputt.bmp";
    std::ofstream(broken) << "kein Bild";
    // A stored value naming a picture is loaded by the control.
    zlv::ProfileStore().writeString("LOGO", "Logo GmbH", jpg);
    CPicStatic control;
    ASSERT_NE(control.Picture(), nullptr);
    EXPECT_EQ(control.Picture()->Width(), 12);
    EXPECT_EQ(control.Picture()->BitCount(), 24);

    const struct {
        std::string path;
        bool loads;
    } cases[] = {{jpg, true}, {bmp, true}, {png, false}, {jpeg, false}, {broken, false}, {folder + "fehlt.bmp", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(control.LoadPicture(c.path), c.loads);
        EXPECT_EQ(control.Picture() != nullptr, c.loads);
    }

    // Painted fitted into the control, centred, keeping the aspect.
    control.LoadPicture(jpg);
    control.resize(120, 30);
    control.show(); // a hidden control paints nothing of its own
    const QImage shot = control.grab().toImage();
    const QRgb centre = shot.pixel(60, 15);
    EXPECT_GT(qRed(centre), 200);
    EXPECT_LT(qGreen(centre), 60);
    EXPECT_NE(shot.pixel(5, 15), centre); // 12 x 6 fits as 60 x 30 in the middle

    // Double click: a chosen picture is loaded and stored; a file that gives
    // no picture is not stored, one refused for its size is named; cancelling
    // changes nothing.
    std::string huge(62, '\0');   // a run-length BMP of 20,000 x 20,000 in 62 bytes
    for (auto [at, value] : std::initializer_list<std::pair<int, uint32_t>>{
             {2, 62}, {10, 62}, {14, 40}, {18, 20000}, {22, 20000}, {26, 1}, {28, 8}, {30, 1}, {46, 2}})
        for (int i = 0; i < 4; ++i) huge[static_cast<size_t>(at + i)] = static_cast<char>(value >> (8 * i));
    huge[0] = 'B', huge[1] = 'M';
    const std::string tooLarge = folder + "riesig.bmp";
    std::ofstream(tooLarge, std::ios::binary) << huge;
    std::string offered;
    std::vector<std::string> answers = {bmp, broken, tooLarge, ""};
    control.SetFileChooser([&](QWidget*, const std::string& initial) {
        offered = initial;
        const std::string answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    QTest::mouseDClick(&control, Qt::LeftButton);
    EXPECT_EQ(zlv::ProfileStore().readString("LOGO", "Logo GmbH", ""), bmp);
    EXPECT_EQ(control.Picture()->Width(), 5);
    QTest::mouseDClick(&control, Qt::LeftButton);
    EXPECT_EQ(offered, bmp); // the last chosen file is the dialog's start
    EXPECT_EQ(control.Picture(), nullptr);
    EXPECT_EQ(zlv::ProfileStore().readString("LOGO", "Logo GmbH", ""), bmp);
    EXPECT_TRUE(ui.texts.empty());
    QTest::mouseDClick(&control, Qt::LeftButton);
    EXPECT_EQ(control.Picture(), nullptr);
    EXPECT_EQ(zlv::ProfileStore().readString("LOGO", "Logo GmbH", ""), bmp);
    EXPECT_EQ(ui.texts, std::vector<std::string>{kPictureTooLargeMessage});
    control.LoadPicture(jpg);
    QTest::mouseDClick(&control, Qt::LeftButton);
    EXPECT_NE(control.Picture(), nullptr);
    EXPECT_EQ(zlv::ProfileStore().readString("LOGO", "Logo GmbH", ""), bmp);
}

TEST_F(PicturesTest, HyperlinkFollowsVetoesAndColours)
{
    CJRTSLinkCtrl link;
    link.SetText("www.example.org");
    link.SetUrl("https://www.example.org/");
    link.SetToolTipText("Beispiel");
    link.resize(link.sizeHint());
    EXPECT_EQ(link.toolTip(), "Beispiel");
    std::vector<std::string> opened;
    link.SetOpener([&](const std::string& address) {
        opened.push_back(address);
        return true;
    });
    std::vector<int> codes;
    bool veto = true;
    link.onNotify = [&](LinkNotification& n) {
        codes.push_back(n.code);
        if (n.code == CJRTSLinkCtrl::kFollow && veto) n.value = 0;
    };
    const QColor unvisited = link.TextColour();

    // The owner vetoes: nothing opens, the link stays unvisited.
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(codes, std::vector<int>{CJRTSLinkCtrl::kFollow});
    EXPECT_FALSE(link.LinkStyle() & CJRTSLinkCtrl::kVisited);
    // Allowed: opened once, drawn in the visited colour from now on.
    veto = false;
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.example.org/"});
    EXPECT_TRUE(link.LinkStyle() & CJRTSLinkCtrl::kVisited);
    EXPECT_EQ(link.TextColour(), QColor(128, 0, 128));
    EXPECT_NE(unvisited, link.TextColour());
    // The Enter key follows too; a double click's release sends no click.
    QTest::keyClick(&link, Qt::Key_Return);
    EXPECT_EQ(opened.size(), 2u);
    codes.clear();
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(3, 3), link.mapToGlobal(QPointF(3, 3)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&link, &doubleClick);
    QTest::mouseRelease(&link, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_NE(std::find(codes.begin(), codes.end(), CJRTSLinkCtrl::kDoubleClick), codes.end());
    EXPECT_EQ(std::find(codes.begin(), codes.end(), CJRTSLinkCtrl::kFollow), codes.end());

    // Hover: underlined in the hover colour while the mouse is inside.
    EXPECT_FALSE(link.Underlined());
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&link, &enter);
    EXPECT_TRUE(link.Underlined());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);
    EXPECT_FALSE(link.Underlined());
    // Without the hover effect always underlined; only the low 24 bits change.
    const uint32_t old = link.ModifyLinkStyle(CJRTSLinkCtrl::kHoverEffect, 1u << 25);
    EXPECT_TRUE(old & CJRTSLinkCtrl::kHoverEffect);
    EXPECT_TRUE(link.Underlined());
    EXPECT_FALSE(link.LinkStyle() & (1u << 25));
}

TEST_F(PicturesTest, HyperlinkDragsAnInternetShortcut)
{
    CJRTSLinkCtrl link;
    link.SetText("Beispiel");
    link.SetUrl("https://www.example.org/");
    link.resize(200, 20);
    int opened = 0;
    link.SetOpener([&](const std::string&) { return ++opened > 0; });
    std::vector<std::pair<int, int>> notes;
    bool veto = true;
    link.onNotify = [&](LinkNotification& n) {
        if ((n.code == CJRTSLinkCtrl::kDragStart || n.code == CJRTSLinkCtrl::kRightDragStart) && veto) n.value = 0;
        notes.emplace_back(n.code, n.value);
    };
    std::vector<QStringList> dragged;
    link.SetDragRunner([&](QMimeData* data) {
        std::unique_ptr<QMimeData> owned(data);
        QStringList got;
        for (const QUrl& url : data->urls()) got << url.toString();
        got << QString::fromUtf8(data->data(QStringLiteral("UniformResourceLocator")));
        dragged.push_back(got);
        return 4; // linked
    });
    auto drag = [&](Qt::MouseButton button) {
        QTest::mousePress(&link, button, {}, QPoint(2, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 5), link.mapToGlobal(QPointF(60, 5)), Qt::NoButton, button,
                         Qt::NoModifier);
        QApplication::sendEvent(&link, &move);
        QTest::mouseRelease(&link, button, {}, QPoint(60, 5));
    };
    // Vetoed: no drag, and the release still counts as a click.
    drag(Qt::LeftButton);
    EXPECT_TRUE(dragged.empty());
    EXPECT_EQ(notes.front(), std::make_pair(int(CJRTSLinkCtrl::kDragStart), 0));
    EXPECT_EQ(opened, 1);
    // Allowed: the URL goes out in both forms, the end reports the effect,
    // and no click follows the drag.
    veto = false;
    notes.clear();
    drag(Qt::LeftButton);
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0], (QStringList{"https://www.example.org/", "https://www.example.org/"}));
    EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{CJRTSLinkCtrl::kDragStart, 1}, {CJRTSLinkCtrl::kDragEnd, 4}}));
    EXPECT_EQ(opened, 1);
    // The right button drags too, with its own notifications, and sends no
    // right click after the drag.
    notes.clear();
    drag(Qt::RightButton);
    EXPECT_EQ(dragged.size(), 2u);
    EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{CJRTSLinkCtrl::kRightDragStart, 1},
                                                      {CJRTSLinkCtrl::kRightDragEnd, 4}}));
}

TEST_F(PicturesTest, HyperlinkOpensOnlyWebAndMailAddresses)
{
    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        {"http://www.example.org", true}, {"HTTPS://example.org/a?b=c", true}, {"mailto:info@example.org", true},
        {"file:///etc/passwd", false},    {"javascript:alert(1)", false},     {"http://", false},
        {"mailto:", false},               {"-oProxyCommand=x", false},        {"", false},
        {"ftp://example.org", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        CJRTSLinkCtrl link;
        link.SetUrl(c.address);
        int calls = 0;
        link.SetOpener([&](const std::string&) { return ++calls > 0; });
        EXPECT_EQ(link.Follow(), c.opens);
        EXPECT_EQ(calls, c.opens ? 1 : 0);
    }
}

} // namespace
} // namespace zlvtest
