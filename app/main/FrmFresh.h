#pragma once
// The splash window shown while start-up tests the account set.
#include <QWidget>

class QLabel;

class FrmFresh : public QWidget
{
    Q_OBJECT
public:
    explicit FrmFresh(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *lblsysCaption = nullptr;
    QLabel *LblCopyRight = nullptr;
    QLabel *lblLoading = nullptr;
};
