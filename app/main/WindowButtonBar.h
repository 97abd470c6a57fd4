#pragma once
// The bar of window buttons (picIn): one image-label button (FrmCmd_0, FrmCmd_1, …) per open
// child window of the frame, captioned like it; a click brings that window to the front. The
// bar follows the children by itself (opened, closed, renamed, activated).
#include <QList>
#include <QWidget>

class ImgOneLabel;
class QMdiArea;

class WindowButtonBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 120;
    static constexpr int kButtonHeight = 24;

    explicit WindowButtonBar(QMdiArea *area, QWidget *parent = nullptr);

    int count() const { return int(m_buttons.size()); }
    ImgOneLabel *button(int k) const { return m_buttons.at(k); }

    // Gives the focus to the first child window whose caption equals `caption`; nothing when
    // none does.
    void activateByCaption(const QString &caption);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Refreshes once, after the events now being handled (a child's title or visibility may still
    // be changing).
    void scheduleRefresh();
    void refresh();

    QMdiArea *m_area = nullptr;
    QList<ImgOneLabel *> m_buttons;
    bool m_refreshPending = false;
};
