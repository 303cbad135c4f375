#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QEvent;
class QWidget;

// Holds back the operator's mouse, key, wheel and shortcut input to one
// window while `holding` says so (while a poll runs), and hands it to its
// receivers, in order, once that has ended. Native input already waits while
// a poll fetches; input that arrives by other ways (synthesized events, a
// nested event loop) would otherwise run handlers in the middle of the poll.
// Other windows, such as an error box, get their input at once.
class InputHold : public QObject {
    Q_OBJECT
public:
    InputHold(QWidget& window, std::function<bool()> holding, QObject* parent = nullptr);
    ~InputHold() override;

    std::size_t HeldCount() const { return held_.size(); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool IsInput(const QEvent& event) const;
    bool BelongsToWindow(QObject* receiver) const;
    void ReleaseWhenDone();

    QWidget& window_;
    std::function<bool()> holding_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
    QTimer check_;
};
