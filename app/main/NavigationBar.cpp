/*
 * Builds an accordion from button and list pairs held in two parallel lists, where index i of
 * m_buttons and index i of m_lists belong to the same group. A group's open state lives in its
 * button's "Tag" property ("1" open, empty closed), and restack() derives every geometry from that
 * flag. build() resets to the single design-time pair, then adds pairs to match the groups. Clicks
 * go through toggleGroup; a double click or Enter on an entry emits entryChosen with the entry's
 * code.
 */
#include "app/main/NavigationBar.h"

#include "app/controls/EnterKeys.h"
#include "app/controls/ImgOneLabel.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QStyle>

const QString NavigationBar::kDesignCaption = QStringLiteral("功能导航");

NavigationBar::NavigationBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PicQx"));
    setAccessibleName(QStringLiteral("功能导航"));
    // The constructor makes element 0, so count() is never below 1, and reset() and build() rely
    // on m_buttons.first() existing.
    addElement();
    m_buttons.first()->setMyLabeLcaption(kDesignCaption);
    restack();
}

void NavigationBar::addElement()
{
    const int index = count();
    auto *button = new ImgOneLabel(this);
    button->setObjectName(QStringLiteral("cmdQx_%1").arg(index));
    applyStandardPictures(button);
    button->setMyLabeLAlignment(2);
    button->setProperty("Tag", QString());
    // The index is looked up at click time rather than captured when the button is made.
    connect(button, &ImgOneLabel::Click, this, [this, button] { toggleGroup(int(m_buttons.indexOf(button))); });

    auto *list = new QListWidget(this);
    list->setObjectName(QStringLiteral("lvwMenu_%1").arg(index));
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(false);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setIconSize(QSize(32, 32));
    list->setSpacing(4);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->hide();
    // Enter on an entry acts as a double click does, for keyboard users.
    kv::EnterKeys::of(this)->confirms(list, [this, list] {
        // Only a selected current item counts; with no selection chooseItem gets null and emits
        // nothing.
        chooseItem(list->currentItem() && list->currentItem()->isSelected() ? list->currentItem() : nullptr);
    });
    connect(list, &QListWidget::itemDoubleClicked, this, &NavigationBar::chooseItem);

    m_buttons.append(button);
    m_lists.append(list);
    button->show();
}

void NavigationBar::removeLoadedElements()
{
    // Deletes pairs from the end down to element 0, which is never deleted.
    while (count() > 1) {
        delete m_buttons.takeLast();
        delete m_lists.takeLast();
    }
}

void NavigationBar::reset()
{
    removeLoadedElements();
    m_buttons.first()->setMyLabeLcaption(kDesignCaption);
    m_buttons.first()->setMyLabeLTag(QString());
    m_lists.first()->clear();
    m_lists.first()->setAccessibleName(kDesignCaption);
    setOpen(0, false);
    m_lists.first()->hide();
    restack();
}

void NavigationBar::build(const QList<kv::NavGroup> &groups)
{
    reset();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    for (int i = 0; i < groups.size(); ++i) {
        // Group 0 reuses the existing element and each later group adds one, so after the loop
        // count() equals groups.size(), or 1 when groups is empty.
        if (i > 0)
            addElement();
        const kv::NavGroup &group = groups.at(i);
        m_buttons.at(i)->setMyLabeLcaption(group.name);
        m_buttons.at(i)->setMyLabeLTag(group.code);
        QListWidget *list = m_lists.at(i);
        list->setAccessibleName(group.name);
        list->clear();
        for (const kv::NavEntry &entry : group.entries) {
            auto *item = new QListWidgetItem(icon, entry.name, list);
            item->setData(Qt::UserRole, entry.code);
            item->setTextAlignment(Qt::AlignHCenter);
        }
    }
    for (int i = 0; i < count(); ++i) {
        m_lists.at(i)->hide();
        setOpen(i, false);
    }
    restack();
}

bool NavigationBar::isOpen(int i) const { return !m_buttons.at(i)->property("Tag").toString().isEmpty(); }

void NavigationBar::setOpen(int i, bool open) { m_buttons.at(i)->setProperty("Tag", open ? QStringLiteral("1") : QString()); }

int NavigationBar::openGroup() const
{
    for (int i = 0; i < count(); ++i) {
        if (isOpen(i))
            return i;
    }
    return -1;
}

void NavigationBar::toggleGroup(int n)
{
    if (n < 0 || n >= count())
        return;
    const bool open = !isOpen(n);
    // Every group is closed except n, which gets the flipped state: clicking the open group closes
    // all of them, and clicking another group opens it alone.
    for (int i = 0; i < count(); ++i)
        setOpen(i, i == n && open);
    restack();
}

void NavigationBar::restack()
{
    int top = 0;
    const int w = width();
    for (int i = 0; i < count(); ++i) {
        ImgOneLabel *button = m_buttons.at(i);
        QListWidget *list = m_lists.at(i);
        button->setGeometry(0, top, w, kButtonHeight);
        top += kButtonHeight;
        // Every list gets its geometry even when closed, but only an open list advances top.
        // Example: with group 1 of three open, the buttons sit at 0, 26 and 185 (26 + 26 + 133).
        list->setGeometry(0, top, w, kListHeight);
        if (isOpen(i)) {
            list->show();
            top += kListHeight;
        } else {
            list->hide();
        }
    }
}

void NavigationBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    restack();
}

void NavigationBar::chooseItem(QListWidgetItem *item)
{
    if (item)
        Q_EMIT entryChosen(item->data(Qt::UserRole).toString());
}

