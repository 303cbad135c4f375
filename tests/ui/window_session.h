#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "dde_endpoint.h"
#include "http_fixture.h"
#include "main_window.h"
#include "state_vectors.h"
#include "text_list_view.h"

inline constexpr const char* kStatesPath = "/api/states/all";

// The settings of a station whose queries go to `server`.
inline std::string SettingsFor(const HttpFixture& server)
{
    return "[Avistrel]\r\nAdd=" + server.BaseUrl() + kStatesPath + "?\r\n";
}

// Aircraft with the call signs AAA111, BBB222, CCC333 and DDD444, in order.
inline std::vector<StateVector> FourAircraft()
{
    std::vector<StateVector> vectors(4);
    const char* calls[] = {"AAA111  ", "BBB222  ", "CCC333  ", "DDD444  "};
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        vectors[i].icao24 = "4b18" + std::to_string(10 + i);
        vectors[i].callSign = std::string(calls[i]);
        vectors[i].latitude = "46." + std::to_string(20 + 10 * i);
        vectors[i].longitude = "11." + std::to_string(30 + 5 * i);
    }
    return vectors;
}

// One start of the program in a fresh current directory: its DDE endpoint
// and its window, with a settings file written beforehand when one is given.
// Ends without closing the window, so nothing is written.
class WindowSession {
public:
    explicit WindowSession(const std::string& settings = {}) : previousDir_(QDir::currentPath())
    {
        QDir::setCurrent(dir_.path());
        if (!settings.empty()) {
            QFile file(Path("Avistrel.ini"));
            if (file.open(QIODevice::WriteOnly))
                file.write(settings.data(), static_cast<qint64>(settings.size()));
        }
        dde.Start();
        form = std::make_unique<TForm1>(dde);
        // Curl against the loopback fixture answers at once; a stuck fetch
        // should not hold a test for half a minute.
        form->station().fetchTimeoutMs = 10000;
    }
    ~WindowSession()
    {
        form.reset();
        dde.Stop();
        QDir::setCurrent(previousDir_);
    }
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    bool Show()
    {
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    template <typename T = QWidget>
    T* Child(const char* name) const
    {
        return form->findChild<T*>(QLatin1String(name));
    }

    StationState& state() { return form->station().state; }

    // A left click on a list, as the operator makes it.
    void Click(const char* list)
    {
        QTest::mouseClick(Child<TextListView>(list)->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    }

    QStringList Lines(const char* list) const
    {
        const QString text = Child<TextListView>(list)->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

    // The DDE item's text as a client receives it, without CR LF and zero.
    std::string Published() const
    {
        const std::string& data = dde.ItemData();
        return data.size() >= 3 ? data.substr(0, data.size() - 3) : std::string();
    }

private:
    QTemporaryDir dir_;
    QString previousDir_;

public:
    DdeEndpoint dde{"Avistrel"};
    std::unique_ptr<TForm1> form;
};
