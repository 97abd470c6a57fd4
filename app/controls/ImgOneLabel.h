#pragma once
// A picture button with a caption: one picture stretched over the whole control, a pressed
// picture while the mouse button is down, a disabled picture while disabled, and a caption
// centred vertically across it.
#include <QPixmap>
#include <QVariantMap>
#include <QWidget>

class QLabel;

class ImgOneLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ImgOneLabel(QWidget *parent = nullptr);

    // Caption (the label across the picture).
    QString MyLabeLcaption() const;
    void setMyLabeLcaption(const QString &caption);
    QString MyLabeLTag() const;
    void setMyLabeLTag(const QString &tag);
    bool MyLabeLVisible() const;
    void setMyLabeLVisible(bool visible);
    int MyLabeLAlignment() const;  // 0 left, 1 right, 2 centre
    void setMyLabeLAlignment(int alignment);
    QFont MyLabeLFont() const;
    void setMyLabeLFont(const QFont &font);
    QColor MyLabeLForeColor() const;
    void setMyLabeLForeColor(const QColor &color);

    // Tool tip: both properties read and write the same text.
    QString MyTipText() const;
    void setMyTipText(const QString &text);
    QString ToolTipText() const { return MyTipText(); }
    void setToolTipText(const QString &text) { setMyTipText(text); }

    // Pictures. InitPicture is the normal picture (also shown at once); Picture only replaces
    // the visible picture until the next press, release or enable change.
    QPixmap InitPicture() const;
    void setInitPicture(const QPixmap &picture);
    QPixmap Picture() const;  // the picture now visible
    void setPicture(const QPixmap &picture);
    QPixmap mouseDownPicture() const;
    void setMouseDownPicture(const QPixmap &picture);
    QPixmap mouseUpPicture() const;  // stored only, never shown
    void setMouseUpPicture(const QPixmap &picture);
    QPixmap UnablePicture() const;
    void setUnablePicture(const QPixmap &picture);
    QPixmap MouseIcon() const;
    void setMouseIcon(const QPixmap &icon);

    // The caption label (its geometry follows the control).
    QLabel *captionLabel() const;

    // Stored properties: only values that differ from their defaults are written. Keys are the
    // property names (Enabled, MyLabeLAlignment, MyLabeLFont, MyLabeLForeColor, MouseIcon,
    // Picture, mouseUpPicture, UnablePicture, mouseDownPicture, InitPicture, MyLabeLcaption,
    // MyLabeLTag, MyLabeLVisible, MyTipText, ToolTipText). Reading gives every absent key its
    // default, and ends by showing the disabled or the normal picture.
    QVariantMap WriteProperties() const;
    void ReadProperties(const QVariantMap &stored);

public Q_SLOTS:
    // Raises Click, as a mouse click or the keyboard does (nothing while disabled).
    void click();

Q_SIGNALS:
    void Click();
    void DblClick();
    // Button and Shift as the mouse buttons and modifier keys (1 left, 2 right, 4 middle;
    // 1 shift, 2 ctrl, 4 alt); X and Y in twips.
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    // "Alignment" for MyLabeLAlignment, "Font" for MyLabeLFont, else the property's own name.
    void propertyChanged(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Keyboard use: the control takes the focus with Tab; Space (pressed picture while held)
    // and Enter raise Click.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showPicture(const QPixmap &picture);
    void layoutParts();
    void applyForeColor();
    void notify(const char *name);

    QLabel *m_label = nullptr;
    QPixmap m_visible;   // Image1
    QPixmap m_init;      // ImageInit
    QPixmap m_down;      // ImageDown
    QPixmap m_up;        // ImageUp
    QPixmap m_unable;    // ImageUnable
    QPixmap m_mouseIcon;
    QString m_tip;
    QColor m_foreColor;      // invalid: the palette's button-text colour
    bool m_pressed = false;  // a press inside the control awaits its release
    bool m_spaceDown = false;
    bool m_ownEnabled = true;
    bool m_loading = false;  // ReadProperties: no change notifications
};

// Gives `button` the program's standard normal, pressed and disabled pictures (drawn at run
// time), for the forms that use image-label buttons.
void applyStandardPictures(ImgOneLabel *button);
