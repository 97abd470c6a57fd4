/*
 * A picture button. The widget paints its current picture over its whole rectangle, with a
 * plain-text QLabel child for the caption, centred vertically on top. Mouse, Space and Enter input
 * swap the visible picture between the normal, pressed and disabled ones and emit Click,
 * MouseDown, MouseUp, MouseMove and DblClick. Buttons and modifiers are sent as bit masks and
 * positions as twips. Setters emit propertyChanged with a property name, except while
 * ReadProperties loads a stored map; WriteProperties stores only values that differ from their
 * defaults. An accessibility factory, installed once, presents the control as a button that can be
 * pressed.
 */
#include "app/controls/ImgOneLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

// Positions are reported at a fixed 15 twips per pixel: a press at x = 10 pixels reports 150.
constexpr int kTwipsPerPixel = 15;

// The default caption. WriteProperties leaves out a caption equal to it, and ReadProperties falls
// back to it.
const QString kDefaultCaption = QStringLiteral("MyLabeL");

// Mouse buttons and modifier keys as the events report them: 1 left, 2 right, 4 middle;
// 1 shift, 2 ctrl, 4 alt.
int buttonCode(Qt::MouseButtons buttons)
{
    // Left and right held together give 1 | 2 = 3. Other buttons add nothing.
    int code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

int shiftCode(Qt::KeyboardModifiers modifiers)
{
    // Ctrl+Shift gives 2 | 1 = 3. Meta is not reported.
    int code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

// Keeps fractions: 2.5 pixels becomes 37.5.
float twips(qreal pixels) { return float(pixels * kTwipsPerPixel); }

// Code 1 means right and 2 means centre; 0 and every other value, negatives included, mean left.
// Vertical centring is always added.
Qt::Alignment labelAlignment(int alignment)
{
    switch (alignment) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Screen readers see the control as a push button named by its caption, with a press action.
class ImgOneLabelAccessible : public QAccessibleWidget
{
public:
    explicit ImgOneLabelAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Button) {}
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Only the press action is offered, and any other name does nothing. click() emits Click
        // only while the widget is enabled.
        if (name == pressAction())
            static_cast<ImgOneLabel *>(widget())->click();
    }
};

// Matched by class name, so the factory answers only for ImgOneLabel widgets and returns null for
// every other class.
QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ImgOneLabel") && object && object->isWidgetType())
        return new ImgOneLabelAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

}  // namespace

ImgOneLabel::ImgOneLabel(QWidget *parent) : QWidget(parent)
{
    // A function-local static runs the lambda on the first construction only, so the factory is
    // installed once per process however many controls exist.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    // The label is created before applyForeColor and layoutParts, which both read it.
    m_label = new QLabel(kDefaultCaption, this);
    m_label->setObjectName(QStringLiteral("MyLabeL"));
    // The whole control takes the mouse, the caption included.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAlignment(labelAlignment(0));
    // Plain text, so a caption that contains tags is shown literally.
    m_label->setTextFormat(Qt::PlainText);
    applyForeColor();

    // Tracking makes MouseMove fire without a button held.
    setMouseTracking(true);
    // Both Tab and a click give the focus, so Space and Enter reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(kDefaultCaption);
    layoutParts();
}

// --- caption ----------------------------------------------------------------------------------

QString ImgOneLabel::MyLabeLcaption() const { return m_label->text(); }

// The caption also names the control for screen readers. The label is laid out again because the
// new text can change its height.
void ImgOneLabel::setMyLabeLcaption(const QString &caption)
{
    m_label->setText(caption);
    setAccessibleName(caption);
    layoutParts();
    notify("MyLabeLcaption");
}

// The tag lives as a dynamic property on the caption label. When unset it reads as an empty
// string.
QString ImgOneLabel::MyLabeLTag() const { return m_label->property("Tag").toString(); }

void ImgOneLabel::setMyLabeLTag(const QString &tag)
{
    m_label->setProperty("Tag", tag);
    notify("MyLabeLTag");
}

// Uses isHidden, so the answer holds even while the control itself is not yet shown.
bool ImgOneLabel::MyLabeLVisible() const { return !m_label->isHidden(); }

void ImgOneLabel::setMyLabeLVisible(bool visible)
{
    m_label->setHidden(!visible);
    notify("MyLabeLVisible");
}

// Reads back the horizontal part: right gives 1, horizontal centre 2, anything else 0. An unknown
// code given to the setter therefore reads back as 0.
int ImgOneLabel::MyLabeLAlignment() const
{
    const Qt::Alignment a = m_label->alignment();
    if (a & Qt::AlignRight)
        return 1;
    if (a & Qt::AlignHCenter)
        return 2;
    return 0;
}

void ImgOneLabel::setMyLabeLAlignment(int alignment)
{
    m_label->setAlignment(labelAlignment(alignment));
    notify("Alignment");
}

QFont ImgOneLabel::MyLabeLFont() const { return m_label->font(); }

void ImgOneLabel::setMyLabeLFont(const QFont &font)
{
    m_label->setFont(font);
    layoutParts();
    notify("Font");
}

// An invalid m_foreColor means follow the palette's button-text colour. Setting an invalid QColor
// returns to that.
QColor ImgOneLabel::MyLabeLForeColor() const
{
    return m_foreColor.isValid() ? m_foreColor : palette().color(QPalette::ButtonText);
}

void ImgOneLabel::setMyLabeLForeColor(const QColor &color)
{
    m_foreColor = color;
    applyForeColor();
    notify("MyLabeLForeColor");
}

void ImgOneLabel::applyForeColor()
{
    QPalette p = m_label->palette();
    // WindowText is the role QLabel draws its text with.
    p.setColor(QPalette::WindowText, MyLabeLForeColor());
    m_label->setPalette(p);
}

QLabel *ImgOneLabel::captionLabel() const { return m_label; }

// --- tool tip ---------------------------------------------------------------------------------

QString ImgOneLabel::MyTipText() const { return m_tip; }

void ImgOneLabel::setMyTipText(const QString &text)
{
    // Both MyTipText and ToolTipText are announced, because they share one text.
    m_tip = text;
    setToolTip(text);
    notify("MyTipText");
    notify("ToolTipText");
}

// --- pictures ---------------------------------------------------------------------------------

QPixmap ImgOneLabel::InitPicture() const { return m_init; }

void ImgOneLabel::setInitPicture(const QPixmap &picture)
{
    // The normal picture. It becomes visible at once, and it is what a mouse release, a Space
    // release and re-enabling show again.
    m_init = picture;
    showPicture(picture);
    notify("InitPicture");
}

QPixmap ImgOneLabel::Picture() const { return m_visible; }

// Changes only what is shown; the next release or enable change brings m_init back.
void ImgOneLabel::setPicture(const QPixmap &picture)
{
    showPicture(picture);
    notify("Picture");
}

QPixmap ImgOneLabel::mouseDownPicture() const { return m_down; }

void ImgOneLabel::setMouseDownPicture(const QPixmap &picture)
{
    // Stored only. It becomes visible on the next press.
    m_down = picture;
    notify("mouseDownPicture");
}

QPixmap ImgOneLabel::mouseUpPicture() const { return m_up; }

void ImgOneLabel::setMouseUpPicture(const QPixmap &picture)
{
    m_up = picture;
    notify("mouseUpPicture");
}

QPixmap ImgOneLabel::UnablePicture() const { return m_unable; }

void ImgOneLabel::setUnablePicture(const QPixmap &picture)
{
    m_unable = picture;
    notify("UnablePicture");
}

QPixmap ImgOneLabel::MouseIcon() const { return m_mouseIcon; }

void ImgOneLabel::setMouseIcon(const QPixmap &icon)
{
    // A null icon restores the inherited cursor. Otherwise the pixmap itself becomes the cursor.
    m_mouseIcon = icon;
    if (icon.isNull())
        unsetCursor();
    else
        setCursor(QCursor(icon));
    notify("MouseIcon");
}

void ImgOneLabel::showPicture(const QPixmap &picture)
{
    // Every picture change passes through here, so paintEvent draws the latest one.
    m_visible = picture;
    update();
}

// --- stored properties ------------------------------------------------------------------------

QVariantMap ImgOneLabel::WriteProperties() const
{
    // Only values that differ from their defaults are stored. An untouched control writes an empty
    // map, and ReadProperties fills each missing key with the same default.
    QVariantMap out;
    auto putPicture = [&out](const char *key, const QPixmap &p) {
        if (!p.isNull())
            out.insert(QString::fromLatin1(key), p);
    };
    auto putText = [&out](const char *key, const QString &value, const QString &byDefault) {
        if (value != byDefault)
            out.insert(QString::fromLatin1(key), value);
    };
    if (MyLabeLAlignment() != 0)
        out.insert(QStringLiteral("MyLabeLAlignment"), MyLabeLAlignment());
    // Stores the control's own enabled setting, tracked in changeEvent. A control disabled only
    // through its container is stored as enabled.
    if (!m_ownEnabled)
        out.insert(QStringLiteral("Enabled"), false);
    // A label font equal to the control's font counts as the default.
    if (MyLabeLFont() != font())
        out.insert(QStringLiteral("MyLabeLFont"), MyLabeLFont());
    if (MyLabeLForeColor() != palette().color(QPalette::ButtonText))
        out.insert(QStringLiteral("MyLabeLForeColor"), MyLabeLForeColor());
    putPicture("MouseIcon", m_mouseIcon);
    putPicture("Picture", m_visible);
    putPicture("mouseUpPicture", m_up);
    putPicture("UnablePicture", m_unable);
    putPicture("mouseDownPicture", m_down);
    putPicture("InitPicture", m_init);
    putText("MyLabeLcaption", MyLabeLcaption(), kDefaultCaption);
    putText("MyLabeLTag", MyLabeLTag(), QString());
    if (!MyLabeLVisible())
        out.insert(QStringLiteral("MyLabeLVisible"), false);
    putText("MyTipText", m_tip, QString());
    putText("ToolTipText", m_tip, QString());
    return out;
}

void ImgOneLabel::ReadProperties(const QVariantMap &stored)
{
    // While this is set, notify stays silent for every setter below, so loading emits no
    // propertyChanged.
    m_loading = true;
    auto value = [&stored](const char *key, const QVariant &byDefault) {
        return stored.value(QString::fromLatin1(key), byDefault);
    };
    auto picture = [&stored](const char *key) { return stored.value(QString::fromLatin1(key)).value<QPixmap>(); };

    setEnabled(value("Enabled", true).toBool());
    setMyLabeLAlignment(value("MyLabeLAlignment", 0).toInt());
    const QVariant storedFont = stored.value(QStringLiteral("MyLabeLFont"));
    if (storedFont.isValid())
        setMyLabeLFont(storedFont.value<QFont>());
    else {
        m_label->setFont(QFont());  // an empty font: back to the control's own
        layoutParts();
    }
    const QVariant storedColor = stored.value(QStringLiteral("MyLabeLForeColor"));
    // A missing colour sets an invalid QColor, which returns the caption to the palette's
    // button-text colour.
    setMyLabeLForeColor(storedColor.isValid() ? storedColor.value<QColor>() : QColor());
    setMouseIcon(picture("MouseIcon"));
    setPicture(picture("Picture"));
    setMouseDownPicture(picture("mouseDownPicture"));
    setMouseUpPicture(picture("mouseUpPicture"));
    // The normal picture; also the visible one while there is one.
    m_init = picture("InitPicture");
    // m_init is assigned directly instead of through setInitPicture. A null stored picture leaves
    // the Picture value on show.
    if (!m_init.isNull())
        showPicture(m_init);
    setMyLabeLcaption(value("MyLabeLcaption", kDefaultCaption).toString());
    setMyLabeLTag(value("MyLabeLTag", QString()).toString());
    setMyLabeLVisible(value("MyLabeLVisible", true).toBool());
    setMyTipText(value("MyTipText", QString()).toString());
    setToolTipText(value("ToolTipText", QString()).toString());
    setUnablePicture(picture("UnablePicture"));
    // Runs last because the disabled picture was only read in just above. The EnabledChange caused
    // by setEnabled at the top showed whatever m_unable held before.
    showPicture(isEnabled() ? m_init : m_unable);
    m_loading = false;
}

void ImgOneLabel::notify(const char *name)
{
    if (!m_loading)
        Q_EMIT propertyChanged(QString::fromLatin1(name));
}

// --- layout and drawing -----------------------------------------------------------------------

void ImgOneLabel::layoutParts()
{
    // The label spans the full width at its preferred height, centred vertically: a 32-pixel
    // control with an 18-pixel label puts the label at y = 7.
    const int labelHeight = m_label->sizeHint().height();
    m_label->setGeometry(0, (height() - labelHeight) / 2, width(), labelHeight);
}

void ImgOneLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void ImgOneLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The picture is stretched over the whole rectangle. With no picture, nothing is drawn behind
    // the caption.
    if (!m_visible.isNull())
        painter.drawPixmap(rect(), m_visible);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The focus frame is inset by 2 pixels on each side.
        option.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// --- mouse ------------------------------------------------------------------------------------

void ImgOneLabel::mousePressEvent(QMouseEvent *event)
{
    // Any button shows the pressed picture, and the position is sent in twips.
    const QPointF p = event->position();
    Q_EMIT MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), twips(p.x()), twips(p.y()));
    showPicture(m_down);
    // Only the left button presses the button; every button is reported by the mouse events.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ImgOneLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    Q_EMIT MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()), twips(p.x()), twips(p.y()));
    showPicture(m_init);
    // A click needs a left press and a left release inside the control. Releasing after dragging
    // out cancels it, and a right release never clicks, even after a left press.
    const bool clicked = m_pressed && event->button() == Qt::LeftButton && rect().contains(p.toPoint());
    m_pressed = false;
    if (clicked)
        Q_EMIT Click();
    event->accept();
}

void ImgOneLabel::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    // Uses buttons(), every button held, because button() is none for a move.
    Q_EMIT MouseMove(buttonCode(event->buttons()), shiftCode(event->modifiers()), twips(p.x()), twips(p.y()));
    event->accept();
}

void ImgOneLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click of the pair has already raised Click; the release that follows the
    // double-click raises MouseUp only.
    m_pressed = false;
    Q_EMIT DblClick();
    event->accept();
}

// --- enabled state ----------------------------------------------------------------------------

void ImgOneLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange: {
        // Swaps between the normal and the disabled picture. A press or Space hold in progress is
        // dropped, so re-enabling does not finish it.
        showPicture(isEnabled() ? m_init : m_unable);
        if (!isEnabled()) {
            m_pressed = false;
            m_spaceDown = false;
        }
        // The control's own setting, not the one it inherits from a disabled container.
        const bool ownEnabled = !testAttribute(Qt::WA_ForceDisabled);
        if (ownEnabled != m_ownEnabled) {
            m_ownEnabled = ownEnabled;
            notify("Enabled");
        }
        break;
    }
    case QEvent::PaletteChange:
        // With no colour of its own, the caption follows the new palette. An explicit colour
        // stays.
        if (!m_foreColor.isValid())
            applyForeColor();
        break;
    case QEvent::FontChange:
        // A new control font can change the label's height.
        layoutParts();
        break;
    default:
        break;
    }
}

// --- keyboard ---------------------------------------------------------------------------------

void ImgOneLabel::click()
{
    // Shared by Enter, Space and the accessible press action. A disabled control never emits
    // Click.
    if (isEnabled())
        Q_EMIT Click();
}

void ImgOneLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        // Auto-repeat is ignored, so holding Space redraws only once. The click comes on release.
        if (!event->isAutoRepeat()) {
            m_spaceDown = true;
            showPicture(m_down);
        }
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter clicks at once on the press and shows no pressed picture.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ImgOneLabel::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        event->accept();
        // Guards against a release whose press began elsewhere, such as Space pressed on another
        // control before the focus moved here.
        if (m_spaceDown) {
            m_spaceDown = false;
            showPicture(m_init);
            click();
        }
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void ImgOneLabel::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Repaints to show the focus frame.
    update();
}

void ImgOneLabel::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Losing the focus while Space is held cancels the press without a click.
    if (m_spaceDown) {
        m_spaceDown = false;
        showPicture(m_init);
    }
    update();
}

// --- standard pictures ------------------------------------------------------------------------

namespace {

enum class Look { Normal, Pressed, Disabled };

QPixmap buttonPicture(Look look)
{
    // A fixed 96 by 32 picture; paintEvent stretches it to the control's size.
    const QSize size(96, 32);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel border on whole pixels, so it is not clipped at the
    // edges.
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);

    QColor top, bottom, border;
    switch (look) {
    case Look::Normal:
        top = QColor(0xf4, 0xf8, 0xfd);
        bottom = QColor(0xc9, 0xda, 0xef);
        border = QColor(0x6f, 0x8f, 0xb8);
        break;
    case Look::Pressed:
        top = QColor(0xa9, 0xc2, 0xe2);
        bottom = QColor(0xdc, 0xe7, 0xf5);
        border = QColor(0x3f, 0x63, 0x94);
        break;
    case Look::Disabled:
        top = QColor(0xee, 0xee, 0xee);
        bottom = QColor(0xd8, 0xd8, 0xd8);
        border = QColor(0xa8, 0xa8, 0xa8);
        break;
    }
    // The gradient runs from the top colour at the top edge to the bottom colour at the bottom
    // edge. The pressed look is darker at the top, the reverse of the normal one.
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillPath(path, gradient);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
    return pixmap;
}

}  // namespace

void applyStandardPictures(ImgOneLabel *button)
{
    // Each picture is made once per process and shared by every button that gets the standard
    // pictures.
    static const QPixmap normal = buttonPicture(Look::Normal);
    static const QPixmap pressed = buttonPicture(Look::Pressed);
    static const QPixmap disabled = buttonPicture(Look::Disabled);
    button->setMouseDownPicture(pressed);
    button->setUnablePicture(disabled);
    // Set after the others because setInitPicture also shows it. A disabled button then swaps to
    // the disabled picture just below.
    button->setInitPicture(normal);
    if (!button->isEnabled())
        button->setPicture(disabled);
    // Code 2 centres the caption.
    button->setMyLabeLAlignment(2);
}
