#pragma once

#include <QWidget>
#include <optional>

#include "feed_answer_source.h"
#include "input_hold.h"
#include "list_buffer.h"
#include "station.h"
#include "window_port.h"

class AccountDialog;
class CaptionPanel;
class SecretStore;
class DdeEndpoint;
class QLabel;
class QLineEdit;
class QTimer;
class PathLink;
class RotatorPanel;
class SkyLink;
class StatusBar;
class StatusPanel;
class TextListView;

// The program's one window: the observer and scatter-point fields, the track
// number, the raw-data and track lists, the status bar and the poll timer.
// It is the station's window; its handlers hand every event to station/.
class TForm1 : public QWidget, public WindowPort {
    Q_OBJECT
public:
    // The DDE endpoint is the item that publications go to; it outlives
    // the window.
    // With a secret store, the stored account is signed in at start.
    explicit TForm1(DdeEndpoint& dde, QWidget* parent = nullptr, SecretStore* store = nullptr);
    ~TForm1() override;

    Station& station() { return station_; }
    ServiceSession& service() { return source_.Session(); }
    // The account dialog, opened by a double click on the service panel.
    AccountDialog* accountDialog() const { return accountDialog_; }

    // Shows the lines the station has put into the lists. Runs by itself
    // soon after they change, and at the end of every handler that polls.
    void ShowLists();

    void SetRawText(const std::string& text) override;
    void AppendRawLine(const std::string& line) override;
    std::vector<std::string> RawLines() const override;
    void ClearTrackList() override;
    void AppendTrackLine(const std::string& line) override;
    std::vector<std::string> TrackLines() const override;
    void SetStatusText(int panel, const std::string& text) override;
    std::string FieldText(Field field) const override;
    void SetFieldText(Field field, const std::string& text) override;
    void SetFieldHint(Field field, const std::string& hint) override;
    void SetInputsEnabled(bool enabled) override;
    void FocusField(Field field) override;
    void SetCaption(const std::string& caption) override;
    void SetRawListHint(const std::string& hint) override;
    void SetTimerEnabled(bool enabled) override;
    void SetDdeItemText(const std::string& text) override;
    void SetAircraft(const std::vector<AircraftRecord>& aircraft) override;
    void SetServiceStatus(const std::string& text) override;
    void SetReceiverStatus(const std::string& text) override;

    // The aircraft of the latest poll, for views that draw or aim.
    const std::vector<AircraftRecord>& Aircraft() const { return aircraft_; }
    // The "Sky" window and what keeps it in step with the lists.
    SkyLink& sky() { return *sky_; }
    // The path to the DX station: its window, dialog and auto-follow.
    PathLink& path() { return *path_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    void PlaceComponents();
    void ConnectHandlers();
    void ListsChanged();
    QLineEdit* FieldEdit(Field field) const;

    void FormCreate();
    void FormClose(QCloseEvent* event);
    void Memo1Click();
    void Memo2DblClick();
    void Edit7KeyPress(const QKeyEvent& event);
    void OpenSkyTimerTimer();
    void ShowDdeState();
    void RefreshServiceStatus();
    void OpenAccountDialog();

    // Components, in the order the window declares them.
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit3 = nullptr;
    TextListView* Memo1 = nullptr;
    StatusBar* StatusBar1 = nullptr;
    TextListView* Memo2 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QTimer* OpenSkyTimer = nullptr;
    DdeEndpoint& VOK_SERVER; // with its topic VOK_DATA
    QLabel* Label6 = nullptr;
    QLineEdit* Edit6 = nullptr;
    CaptionPanel* Panel1 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Edit7 = nullptr;

    StatusPanel* statusPanel0_ = nullptr;
    StatusPanel* statusPanel1_ = nullptr;
    StatusPanel* ddeState_ = nullptr;
    RotatorPanel* rotatorPanel_ = nullptr; // follows publications with the rotator
    StatusPanel* servicePanel_ = nullptr;
    StatusPanel* receiverPanel_ = nullptr; // a receiver beside the service
    // Counts a service wait down between polls.
    QTimer* serviceClock_ = nullptr;
    SecretStore* store_ = nullptr;
    AccountDialog* accountDialog_ = nullptr;
    std::vector<AircraftRecord> aircraft_;
    SkyLink* sky_ = nullptr;
    PathLink* path_ = nullptr;

    // Before the station, which asks it, so that it goes after it.
    FeedAnswerSource source_;
    Station station_{*this};
    std::optional<ListBuffer> rawLines_;   // Memo1
    std::optional<ListBuffer> trackLines_; // Memo2
    bool showListsPending_ = false;
    bool closing_ = false;
    bool shownBefore_ = false;
    InputHold* inputHold_ = nullptr;
};
