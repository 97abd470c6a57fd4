#pragma once
// The main window's navigation bar (PicQx): one image-label button per group (cmdQx_0, cmdQx_1,
// …) with its entry list below it (lvwMenu_0, …). The groups work as an accordion: at most one
// list is open, and every control stands directly below the one above it (no gap).
#include "app/main/Navigation.h"

#include <QList>
#include <QWidget>

class ImgOneLabel;
class QListWidget;
class QListWidgetItem;

class NavigationBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kButtonHeight = 26;
    static constexpr int kListHeight = 133;  // 2000 twips
    // The caption group button 0 keeps while no group has been loaded into it.
    static const QString kDesignCaption;

    explicit NavigationBar(QWidget *parent = nullptr);

    // Loads `groups`: group 0 into the design-time elements, further groups into new elements.
    // Every list is then closed and set to its standard height.
    void build(const QList<kv::NavGroup> &groups);
    // Back to the design-time state: element 0 only, with its design caption and no entries.
    void reset();

    int count() const { return int(m_buttons.size()); }
    ImgOneLabel *button(int i) const { return m_buttons.at(i); }
    QListWidget *list(int i) const { return m_lists.at(i); }
    // The group whose list is open, or -1.
    int openGroup() const;

    // What a click on cmdQx(n) does: opens its list (closing any other) or closes it again.
    void toggleGroup(int n);

Q_SIGNALS:
    // An entry was double-clicked (or Enter pressed on it): its powercode.
    void entryChosen(const QString &code);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void addElement();
    void removeLoadedElements();
    void setOpen(int i, bool open);
    bool isOpen(int i) const;
    // Places every button directly below the control above it, and the open list (if any)
    // directly below its button.
    void restack();
    void chooseItem(QListWidgetItem *item);

    QList<ImgOneLabel *> m_buttons;
    QList<QListWidget *> m_lists;
};
