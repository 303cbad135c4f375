#pragma once

#include <QFrame>
#include <QString>

// A raised panel that shows its caption centred behind its children.
class CaptionPanel : public QFrame {
    Q_OBJECT
public:
    explicit CaptionPanel(const QString& caption, QWidget* parent = nullptr);

    const QString& caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};
