#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "feed_answer_source.h"
#include "list_control.h"
#include "station.h"
#include "status_indicators.h"
#include "window_port.h"

class SkyLink;
class RotatorLink;
class PathLink;

// Posted to the form once curl --version has shown a curl too old for all
// the service's reports (TForm1::CheckCurlVersion).
inline constexpr UINT kMsgCurlChecked = WM_APP + 2;

// The program's one window: the observer and scatter-point fields, the track
// number, the raw-data and track lists, the status bar and the poll timer.
// It is the station's window; its handlers hand every event to station/ and
// show what escapes them in an error box, so that no exception crosses a
// window procedure.
class TForm1 : public WindowPort {
public:
    // Receives every publication for the DDE item VOK_SERVER.
    using Publisher = std::function<void(const std::string&)>;

    explicit TForm1(Publisher publish);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Creates the window and its components, runs the creation handler
    // (the settings are read) and shows the window. False when the window
    // could not be created.
    bool Create(HINSTANCE instance, int show);

    HWND Window() const { return form_; }
    HWND Control(int id) const; // by the identifiers of window_ids.h
    Station& station() { return station_; }
    // The sky window; null before Create.
    SkyLink* Sky() { return sky_.get(); }
    // The path, its window and the DX station's indicator; null before Create.
    PathLink* Path() { return path_.get(); }

    // Shows the lines the station has put into the lists. Runs by itself
    // soon after they change, and at the end of every handler.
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
    void SetServiceStatus(const std::string& text) override;
    void SetReceiverStatus(const std::string& text) override;
    void SetDdeItemText(const std::string& text) override;
    void SetAircraft(const std::vector<AircraftRecord>& aircraft) override;

    // The status bar's indicators after panel 1 (status_indicators.h):
    // a short mark, the full text as tooltip, an action by double click and
    // by a system menu entry. Call after Create.
    int AddIndicator(const std::string& menuEntry, const std::string& tipNote, StatusIndicators::Action action);
    void SetIndicator(int index, const std::string& mark, const std::string& fullText);
    const StatusIndicators& Indicators() const { return indicators_; }

    // The service over the whole operating day (service_link.cpp).
    ServiceSession& service() { return source_.Session(); }
    int ServiceIndicator() const { return serviceIndicator_; }
    int ReceiverIndicator() const { return receiverIndicator_; }
    void RefreshServiceStatus();
    void OpenAccountDialog();

private:
    static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR form);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnControlMessage(HWND control, int id, UINT message, WPARAM wParam, LPARAM lParam);

    void CreateComponents();
    void PlaceComponents();
    void AddHint(HWND control, const char* hint);
    void SetHint(HWND control, const std::string& hint);
    HWND FieldEdit(Field field) const;
    bool IsStationField(int id, Field& field) const;
    void ListsChanged();

    // Runs one handler of the station: counts the nesting, catches and shows
    // what it throws, shows the lists and ends a close that waited for it.
    template <class Handler>
    bool RunHandler(Handler&& handler);
    void ShowError(const char* text);

    void FormClose();
    void FieldChanged(Field field, HWND edit);
    bool MouseClickEnds(HWND control, LPARAM point);

    Publisher publish_;
    Station station_{*this};
    FeedAnswerSource source_;
    StatusIndicators indicators_;
    int serviceIndicator_ = -1;
    int receiverIndicator_ = -1; // a receiver beside the service
    void StartService();
    // curl --version on a worker thread; what it lacks lands here, and
    // kMsgCurlChecked says it has. Shared, so that a window gone first
    // leaves the worker nothing to free.
    void CheckCurlVersion();
    std::shared_ptr<std::string> curlProblem_ = std::make_shared<std::string>();
    HWND form_ = nullptr;
    HWND tooltip_ = nullptr;
    HWND lastFocus_ = nullptr; // when the window was last left
    HFONT font_ = nullptr;
    HBRUSH listBrush_ = nullptr;
    HWND Label1 = nullptr, Edit1 = nullptr, Label2 = nullptr, Edit2 = nullptr, Label3 = nullptr, Edit3 = nullptr;
    HWND Memo1 = nullptr, StatusBar1 = nullptr, Memo2 = nullptr, Label4 = nullptr, Edit4 = nullptr;
    HWND Label6 = nullptr, Edit6 = nullptr, Panel1 = nullptr, Label7 = nullptr, Edit7 = nullptr;
    ListControl rawLines_;   // Memo1
    ListControl trackLines_; // Memo2
    UINT pollIntervalMs_ = 10000;

    bool created_ = false;         // the creation handler has run
    bool settingText_ = false;     // a field's text is being set by the program
    bool showListsPending_ = false;
    bool closing_ = false;         // inside the close handler
    bool destroyPending_ = false;  // closed while a handler still runs
    int handlerDepth_ = 0;

    // A press in Memo1 that may become a click.
    bool pressed_ = false;
    bool selecting_ = false;
    bool endsDoubleClick_ = false;
    POINT pressAt_{};

    std::unique_ptr<SkyLink> sky_;
    void ToggleSky();
    void ShowRotatorInSky();
    std::unique_ptr<PathLink> path_;
    void TogglePath();
    // Right click on the status bar: the system menu's own entries.
    void ShowStatusMenu();
    // The rotator behind one of the indicators.
    std::unique_ptr<RotatorLink> rotator_;
};
