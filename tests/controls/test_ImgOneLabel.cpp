// The image-label button: its three pictures, mouse and keyboard events, caption layout,
// tool tip, change notifications and stored properties.
#include "app/controls/ImgOneLabel.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using Setter = std::function<void(ImgOneLabel &)>;
// Registered with the meta-type system so a Setter can be a QTest data column.
Q_DECLARE_METATYPE(Setter)

namespace {

// Two pixmaps filled with the same colour and size hold the same pixels. That lets the tests build
// the expected picture again wherever they need it.
QPixmap filled(const QColor &color, QSize size = QSize(8, 8))
{
    QPixmap p(size);
    p.fill(color);
    return p;
}

// QPixmap has no equality by content, so the pixels are compared as images. Two null pixmaps count
// as equal; a null and a non-null one do not.
bool samePicture(const QPixmap &a, const QPixmap &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toImage() == b.toImage();
}

// A shown control with distinct normal, pressed and disabled pictures.
struct Fixture {
    Fixture()
    {
        button.resize(120, 40);
        button.setMouseDownPicture(down);
        button.setUnablePicture(unable);
        button.setInitPicture(init);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
    }
    // The button is declared before the pictures, but all members are built before the constructor
    // body runs, so the body can use the pictures.
    ImgOneLabel button;
    QPixmap init = filled(Qt::green);
    QPixmap down = filled(Qt::blue);
    QPixmap unable = filled(Qt::gray);
};

}  // namespace

class TestImgOneLabel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { kvtest::checkTestEnd(); }

    void pictureFollowsPressReleaseAndEnabled();
    void withoutPressedPictureShowsNothingWhilePressed();
    void pictureOnlyReplacesTheVisiblePicture();
    void disabledContainerShowsDisabledPicture();
    void mouseEventsInOrderWithTwips();
    void releaseOutsideRaisesNoClick();
    void doubleClickRaisesDblClickOnce();
    void mouseMoveWithoutButtons();
    void toolTipIsOneProperty();
    void captionLayout_data();
    void captionLayout();
    void defaultsRoundTrip();
    void nonDefaultRoundTrip();
    void propertyChangedNames_data();
    void propertyChangedNames();
    void keyboardPressesTheButton();
    void accessibleAsNamedButton();
    void standardPictures();
};

// The shown picture follows the state: pressed gives down, released gives init, disabled gives
// unable, and re-enabled gives init again.
void TestImgOneLabel::pictureFollowsPressReleaseAndEnabled()
{
    Fixture f;
    ImgOneLabel &b = f.button;
    QVERIFY(samePicture(b.Picture(), f.init));

    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(samePicture(b.Picture(), f.down));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(samePicture(b.Picture(), f.init));

    b.setEnabled(false);
    QVERIFY(samePicture(b.Picture(), f.unable));
    b.setEnabled(true);
    QVERIFY(samePicture(b.Picture(), f.init));
}

// With no pressed picture stored, Picture() is null while the button is held. Nothing falls back
// to the normal picture.
void TestImgOneLabel::withoutPressedPictureShowsNothingWhilePressed()
{
    ImgOneLabel b;
    b.resize(80, 30);
    const QPixmap init = filled(Qt::green);
    b.setInitPicture(init);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));

    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(b.Picture().isNull());
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(samePicture(b.Picture(), init));
}

// setPicture replaces only what is shown. The stored normal picture stays, and the next press and
// release bring it back.
void TestImgOneLabel::pictureOnlyReplacesTheVisiblePicture()
{
    Fixture f;
    ImgOneLabel &b = f.button;
    const QPixmap other = filled(Qt::yellow);
    b.setPicture(other);
    QVERIFY(samePicture(b.Picture(), other));
    QVERIFY(samePicture(b.InitPicture(), f.init));  // the normal picture is untouched

    // The next press and release bring the stored pictures back.
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(samePicture(b.Picture(), f.init));

    // The stored-only release picture never shows.
    b.setMouseUpPicture(filled(Qt::red));
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(samePicture(b.Picture(), f.init));
}

// The picture follows the button's effective enabled state, so disabling its container shows the
// disabled picture.
void TestImgOneLabel::disabledContainerShowsDisabledPicture()
{
    QWidget container;
    auto *b = new ImgOneLabel(&container);
    b->setUnablePicture(filled(Qt::gray));
    b->setInitPicture(filled(Qt::green));
    QSignalSpy changed(b, &ImgOneLabel::propertyChanged);

    container.setEnabled(false);
    QVERIFY(samePicture(b->Picture(), filled(Qt::gray)));
    container.setEnabled(true);
    QVERIFY(samePicture(b->Picture(), filled(Qt::green)));
    // The control's own Enabled did not change.
    QCOMPARE(changed.count(), 0);
    // Enabled is absent from the stored map, so value() returns the default of true. The control's
    // own Enabled flag was never written as false.
    QVERIFY(b->WriteProperties().value(QStringLiteral("Enabled"), true).toBool());
}

void TestImgOneLabel::mouseEventsInOrderWithTwips()
{
    Fixture f;
    ImgOneLabel &b = f.button;
    QStringList log;
    QList<QList<float>> args;
    auto record = [&](const char *name) {
        // name is captured by value because the returned lambda outlives record()'s call. log,
        // args, b and f are captured by reference and live until this test ends.
        return [&, name](int button, int shift, float x, float y) {
            // The picture as it is when the event is raised: still the previous one.
            const QString shown = samePicture(b.Picture(), f.init) ? QStringLiteral("init")
                                  : samePicture(b.Picture(), f.down) ? QStringLiteral("down")
                                                                      : QStringLiteral("other");
            log << QString::fromLatin1(name) + QLatin1Char(':') + shown;
            args << QList<float>{float(button), float(shift), x, y};
        };
    };
    connect(&b, &ImgOneLabel::MouseDown, this, record("MouseDown"));
    connect(&b, &ImgOneLabel::MouseUp, this, record("MouseUp"));
    connect(&b, &ImgOneLabel::Click, this, [&] { log << QStringLiteral("Click"); });
    connect(&b, &ImgOneLabel::DblClick, this, [&] { log << QStringLiteral("DblClick"); });

    QTest::mousePress(&b, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(10, 4));
    QTest::mouseRelease(&b, Qt::LeftButton, Qt::AltModifier, QPoint(12, 6));

    // Each mouse signal sees the picture from before its own change. MouseDown sees init and
    // MouseUp still sees down.
    QCOMPARE(log, (QStringList{QStringLiteral("MouseDown:init"), QStringLiteral("MouseUp:down"),
                               QStringLiteral("Click")}));
    // Positions are reported at 15 per pixel, so (10, 4) becomes (150, 60) and (12, 6) becomes
    // (180, 90). The left button is reported as 1. Shift with Ctrl gives 3, and Alt alone gives 4.
    QCOMPARE(args.at(0), (QList<float>{1, 3, 150, 60}));
    QCOMPARE(args.at(1), (QList<float>{1, 4, 180, 90}));
    QVERIFY(samePicture(b.Picture(), f.init));

    log.clear();
    args.clear();
    // The right button is reported but does not press the button.
    QTest::mouseClick(&b, Qt::RightButton, {}, QPoint(1, 1));
    QCOMPARE(log, (QStringList{QStringLiteral("MouseDown:init"), QStringLiteral("MouseUp:down")}));
    QCOMPARE(args.at(0).at(0), 2.0f);
    QCOMPARE(args.at(1).at(0), 2.0f);
    QVERIFY(samePicture(b.Picture(), f.init));
}

void TestImgOneLabel::releaseOutsideRaisesNoClick()
{
    Fixture f;
    ImgOneLabel &b = f.button;
    QSignalSpy up(&b, &ImgOneLabel::MouseUp);
    QSignalSpy click(&b, &ImgOneLabel::Click);

    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 10));
    // x = 500 lies outside the 120-pixel width. MouseUp is still raised, but Click is not, and the
    // picture returns to init.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(500, 10));
    QCOMPARE(up.count(), 1);
    QCOMPARE(click.count(), 0);
    QVERIFY(samePicture(b.Picture(), f.init));
}

void TestImgOneLabel::doubleClickRaisesDblClickOnce()
{
    Fixture f;
    ImgOneLabel &b = f.button;
    QSignalSpy click(&b, &ImgOneLabel::Click);
    QSignalSpy dbl(&b, &ImgOneLabel::DblClick);
    QSignalSpy up(&b, &ImgOneLabel::MouseUp);

    // The widget sees press, release, double-click, release.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseDClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(10, 10));

    // The double-click press raises DblClick instead of a second Click. Both releases raise
    // MouseUp.
    QCOMPARE(click.count(), 1);
    QCOMPARE(dbl.count(), 1);
    QCOMPARE(up.count(), 2);
    QVERIFY(samePicture(b.Picture(), f.init));
}

void TestImgOneLabel::mouseMoveWithoutButtons()
{
    Fixture f;
    QSignalSpy move(&f.button, &ImgOneLabel::MouseMove);
    QMouseEvent event(QEvent::MouseMove, QPointF(3, 7), f.button.mapToGlobal(QPointF(3, 7)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&f.button, &event);
    QCOMPARE(move.count(), 1);
    // A move with no button held reports 0 as the button. (3, 7) becomes (45, 105) at 15 per
    // pixel.
    QCOMPARE(move.at(0).at(0).toInt(), 0);
    QCOMPARE(move.at(0).at(2).toFloat(), 45.0f);
    QCOMPARE(move.at(0).at(3).toFloat(), 105.0f);
}

// MyTipText and ToolTipText share one value, and either setter also sets QWidget::toolTip.
void TestImgOneLabel::toolTipIsOneProperty()
{
    ImgOneLabel b;
    b.setMyTipText(QStringLiteral("first"));
    QCOMPARE(b.ToolTipText(), QStringLiteral("first"));
    b.setToolTipText(QStringLiteral("second"));
    QCOMPARE(b.MyTipText(), QStringLiteral("second"));
    QCOMPARE(b.ToolTipText(), QStringLiteral("second"));
    QCOMPARE(b.toolTip(), QStringLiteral("second"));
}

void TestImgOneLabel::captionLayout_data()
{
    QTest::addColumn<QSize>("size");
    // A height of 4 is smaller than the caption label, which the test requires to be taller than
    // 4.
    QTest::newRow("taller than the caption") << QSize(120, 60);
    QTest::newRow("lower than the caption") << QSize(90, 4);
}

void TestImgOneLabel::captionLayout()
{
    QFETCH(QSize, size);
    ImgOneLabel b;
    b.resize(size);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QLabel *label = b.findChild<QLabel *>(QStringLiteral("MyLabeL"));
    QVERIFY(label);
    QCOMPARE(label, b.captionLabel());
    const int labelHeight = label->height();
    QVERIFY(labelHeight > 4);
    // The label spans the full width and is centred vertically at (h - labelHeight) / 2. For a
    // label 20 high, h = 60 gives y 20 and h = 4 gives y -8, which puts the label above the top
    // edge.
    QCOMPARE(label->geometry(), QRect(0, (size.height() - labelHeight) / 2, size.width(), labelHeight));
    if (size.height() < labelHeight)
        QVERIFY(label->y() < 0);

    // A resize keeps the caption across the whole width.
    b.resize(size.width() + 30, size.height());
    QCOMPARE(label->width(), size.width() + 30);
}

void TestImgOneLabel::defaultsRoundTrip()
{
    ImgOneLabel fresh;
    QCOMPARE(fresh.MyLabeLcaption(), QStringLiteral("MyLabeL"));
    const QVariantMap stored = fresh.WriteProperties();
    // Only values that differ from the defaults are written, so a new control stores an empty map.
    // Any stray keys are printed if the check fails.
    QVERIFY2(stored.isEmpty(), qPrintable(QStringList(stored.keys()).join(u',')));

    // Reading the empty set gives every property its default, whatever was there.
    ImgOneLabel b;
    b.setMyLabeLcaption(QStringLiteral("保存"));
    b.setMyLabeLTag(QStringLiteral("t"));
    b.setMyLabeLVisible(false);
    b.setMyLabeLAlignment(2);
    b.setMyLabeLForeColor(Qt::red);
    b.setMyTipText(QStringLiteral("tip"));
    b.setInitPicture(filled(Qt::green));
    b.setMouseDownPicture(filled(Qt::blue));
    b.setEnabled(false);
    // Reading the empty map resets every property to its default; it does not leave earlier values
    // in place. This includes Enabled and all the pictures.
    b.ReadProperties(stored);

    QCOMPARE(b.MyLabeLcaption(), QStringLiteral("MyLabeL"));
    QCOMPARE(b.accessibleName(), QStringLiteral("MyLabeL"));
    QCOMPARE(b.MyLabeLTag(), QString());
    QVERIFY(b.MyLabeLVisible());
    QCOMPARE(b.MyLabeLAlignment(), 0);
    // The default text colour is the palette's ButtonText, and the default font is the widget's
    // own.
    QCOMPARE(b.MyLabeLForeColor(), b.palette().color(QPalette::ButtonText));
    QCOMPARE(b.MyLabeLFont(), b.font());
    QCOMPARE(b.MyTipText(), QString());
    QVERIFY(b.isEnabled());
    QVERIFY(b.InitPicture().isNull());
    QVERIFY(b.mouseDownPicture().isNull());
    QVERIFY(b.Picture().isNull());
    QVERIFY(b.WriteProperties().isEmpty());
}

void TestImgOneLabel::nonDefaultRoundTrip()
{
    ImgOneLabel a;
    QFont font = a.font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 3);
    a.setMyLabeLcaption(QStringLiteral("新增"));
    a.setMyLabeLTag(QStringLiteral("add"));
    a.setMyLabeLVisible(false);
    a.setMyLabeLAlignment(1);
    a.setMyLabeLFont(font);
    a.setMyLabeLForeColor(QColor(0x12, 0x34, 0x56));
    a.setMyTipText(QStringLiteral("新增一个客户"));
    a.setMouseIcon(filled(Qt::black, QSize(16, 16)));
    a.setMouseDownPicture(filled(Qt::blue));
    a.setMouseUpPicture(filled(Qt::red));
    a.setUnablePicture(filled(Qt::gray));
    a.setInitPicture(filled(Qt::green));
    a.setEnabled(false);
    const QVariantMap stored = a.WriteProperties();
    QCOMPARE(stored.value(QStringLiteral("Enabled")), QVariant(false));
    // Both tip names are written, holding the same text.
    QCOMPARE(stored.value(QStringLiteral("ToolTipText")), stored.value(QStringLiteral("MyTipText")));

    ImgOneLabel b;
    QSignalSpy changed(&b, &ImgOneLabel::propertyChanged);
    b.ReadProperties(stored);
    // ReadProperties raises no propertyChanged, even though every value differs from the defaults.
    QCOMPARE(changed.count(), 0);  // loading is not a change
    QCOMPARE(b.MyLabeLcaption(), QStringLiteral("新增"));
    QCOMPARE(b.accessibleName(), QStringLiteral("新增"));
    QCOMPARE(b.MyLabeLTag(), QStringLiteral("add"));
    QVERIFY(!b.MyLabeLVisible());
    QCOMPARE(b.MyLabeLAlignment(), 1);
    QCOMPARE(b.MyLabeLFont(), font);
    QCOMPARE(b.MyLabeLForeColor(), QColor(0x12, 0x34, 0x56));
    QCOMPARE(b.ToolTipText(), QStringLiteral("新增一个客户"));
    QVERIFY(samePicture(b.MouseIcon(), filled(Qt::black, QSize(16, 16))));
    QVERIFY(samePicture(b.mouseDownPicture(), filled(Qt::blue)));
    QVERIFY(samePicture(b.mouseUpPicture(), filled(Qt::red)));
    QVERIFY(samePicture(b.UnablePicture(), filled(Qt::gray)));
    QVERIFY(samePicture(b.InitPicture(), filled(Qt::green)));
    QVERIFY(!b.isEnabled());
    // The loaded control is disabled, so after loading it shows the disabled picture and not the
    // normal one.
    QVERIFY(samePicture(b.Picture(), filled(Qt::gray)));  // loading ends on the disabled look
    // Writing again gives the same set of keys, so nothing is lost or added in the round trip.
    QCOMPARE(b.WriteProperties().keys(), stored.keys());

    // Enabled again: the normal picture.
    b.setEnabled(true);
    QVERIFY(samePicture(b.Picture(), filled(Qt::green)));
}

void TestImgOneLabel::propertyChangedNames_data()
{
    QTest::addColumn<Setter>("set");
    QTest::addColumn<QString>("name");
    // Alignment and Font are reported under these short names, not under the setter's MyLabeL
    // form.
    QTest::newRow("alignment") << Setter([](ImgOneLabel &b) { b.setMyLabeLAlignment(2); }) << "Alignment";
    QTest::newRow("font") << Setter([](ImgOneLabel &b) { b.setMyLabeLFont(QFont()); }) << "Font";
    QTest::newRow("colour") << Setter([](ImgOneLabel &b) { b.setMyLabeLForeColor(Qt::red); }) << "MyLabeLForeColor";
    QTest::newRow("caption") << Setter([](ImgOneLabel &b) { b.setMyLabeLcaption(QStringLiteral("x")); })
                             << "MyLabeLcaption";
    QTest::newRow("tag") << Setter([](ImgOneLabel &b) { b.setMyLabeLTag(QStringLiteral("x")); }) << "MyLabeLTag";
    QTest::newRow("visible") << Setter([](ImgOneLabel &b) { b.setMyLabeLVisible(false); }) << "MyLabeLVisible";
    QTest::newRow("tip") << Setter([](ImgOneLabel &b) { b.setMyTipText(QStringLiteral("x")); }) << "MyTipText";
    QTest::newRow("tool tip") << Setter([](ImgOneLabel &b) { b.setToolTipText(QStringLiteral("x")); })
                              << "ToolTipText";
    QTest::newRow("picture") << Setter([](ImgOneLabel &b) { b.setPicture(filled(Qt::red)); }) << "Picture";
    QTest::newRow("init") << Setter([](ImgOneLabel &b) { b.setInitPicture(filled(Qt::red)); }) << "InitPicture";
    QTest::newRow("down") << Setter([](ImgOneLabel &b) { b.setMouseDownPicture(filled(Qt::red)); })
                          << "mouseDownPicture";
    QTest::newRow("up") << Setter([](ImgOneLabel &b) { b.setMouseUpPicture(filled(Qt::red)); }) << "mouseUpPicture";
    QTest::newRow("unable") << Setter([](ImgOneLabel &b) { b.setUnablePicture(filled(Qt::red)); })
                            << "UnablePicture";
    QTest::newRow("mouse icon") << Setter([](ImgOneLabel &b) { b.setMouseIcon(filled(Qt::red)); }) << "MouseIcon";
    QTest::newRow("enabled") << Setter([](ImgOneLabel &b) { b.setEnabled(false); }) << "Enabled";
}

void TestImgOneLabel::propertyChangedNames()
{
    QFETCH(Setter, set);
    QFETCH(QString, name);
    ImgOneLabel b;
    QSignalSpy changed(&b, &ImgOneLabel::propertyChanged);
    set(b);
    // One setter may raise several notifications, so the test only requires that the expected name
    // is among them.
    QVERIFY(changed.count() >= 1);
    QStringList names;
    for (const auto &args : changed)
        names << args.at(0).toString();
    QVERIFY2(names.contains(name), qPrintable(names.join(u',')));
}

void TestImgOneLabel::keyboardPressesTheButton()
{
    Fixture f;
    ImgOneLabel &b = f.button;
    // The button must be reachable by Tab, otherwise the key presses below would never reach it.
    QVERIFY(b.focusPolicy() & Qt::TabFocus);
    b.activateWindow();
    b.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&b));
    QVERIFY(b.hasFocus());
    QSignalSpy click(&b, &ImgOneLabel::Click);

    // Space works like a mouse button: pressing it shows the pressed picture, and Click comes only
    // on release.
    QTest::keyPress(&b, Qt::Key_Space);
    QVERIFY(samePicture(b.Picture(), f.down));
    QCOMPARE(click.count(), 0);
    QTest::keyRelease(&b, Qt::Key_Space);
    QCOMPARE(click.count(), 1);
    QVERIFY(samePicture(b.Picture(), f.init));

    // Return and keypad Enter each raise one Click.
    QTest::keyClick(&b, Qt::Key_Return);
    QCOMPARE(click.count(), 2);
    QTest::keyClick(&b, Qt::Key_Enter);
    QCOMPARE(click.count(), 3);

    // A disabled button cannot be pressed from the keyboard either.
    b.setEnabled(false);
    // Neither click() nor Return raises Click while the button is disabled, so the count stays at
    // 3.
    b.click();
    QTest::keyClick(&b, Qt::Key_Return);
    QCOMPARE(click.count(), 3);
}

void TestImgOneLabel::accessibleAsNamedButton()
{
    ImgOneLabel b;
    b.setMyLabeLcaption(QStringLiteral("登录"));
    QCOMPARE(b.accessibleName(), QStringLiteral("登录"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&b);
    QVERIFY(iface);
    // Assistive tools see a Button named by its caption. Their press action raises Click, as a
    // mouse click does.
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("登录"));
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions);
    QSignalSpy click(&b, &ImgOneLabel::Click);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(click.count(), 1);
}

void TestImgOneLabel::standardPictures()
{
    ImgOneLabel b;
    // The three standard pictures are distinct, and the one shown matches the enabled state at the
    // moment they are applied.
    applyStandardPictures(&b);
    QVERIFY(!b.InitPicture().isNull());
    QVERIFY(!b.mouseDownPicture().isNull());
    QVERIFY(!b.UnablePicture().isNull());
    QVERIFY(!samePicture(b.InitPicture(), b.mouseDownPicture()));
    QVERIFY(!samePicture(b.InitPicture(), b.UnablePicture()));
    QVERIFY(samePicture(b.Picture(), b.InitPicture()));

    ImgOneLabel disabled;
    disabled.setEnabled(false);
    applyStandardPictures(&disabled);
    QVERIFY(samePicture(disabled.Picture(), disabled.UnablePicture()));
}

QTEST_MAIN(TestImgOneLabel)
#include "test_ImgOneLabel.moc"
