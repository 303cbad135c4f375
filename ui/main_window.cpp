/*
 * Builds and runs the main window: position and scatter-point fields, a raw data list, a track
 * list and a status bar of panels. Everything sits at fixed coordinates and is re-anchored on
 * every resize. Window events go to free handler functions that work on station_, and those
 * handlers call back through the setters here to change fields, lists, status texts and the poll
 * timer. List changes are buffered in ListBuffer objects and shown by one queued ShowLists, which
 * also refreshes the path and then the sky. Construction reads the settings before making the
 * rotator panel, sky and path links that need them.
 */
#include "main_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "account_dialog.h"
#include "app_icon.h"
#include "caption_panel.h"
#include "curl_check.h"
#include "dde_endpoint.h"
#include "form_lifecycle.h"
#include "number_fields.h"
#include "path_link.h"
#include "polling_control.h"
#include "program_settings.h"
#include "receiver_texts.h"
#include "rotator_panel.h"
#include "secret_store.h"
#include "service_settings.h"
#include "settings_file.h"
#include "sky_link.h"
#include "sky_window.h"
#include "source_choice.h"
#include "status_bar.h"
#include "status_panel.h"
#include "text_list.h"
#include "text_list_view.h"
#include "window_place.h"
#include "window_settings.h"
#include "window_text.h"

namespace {

// Once a second, so a wait's countdown in the service text keeps moving between polls.
constexpr int kServiceClockMs = 1000;

// The window's frame and client area, and the distances that anchoring
// keeps from the right and bottom edges at any size.
constexpr QPoint kStartPlace{294, 265};
constexpr QSize kClientSize{687, 371};
constexpr QSize kMinimumClientSize{687, 260};
constexpr QSize kLargestClientSize{20000, 20000};
// Each gap is the design width or height minus a list's origin and design size. For the track
// list, 687 - 16 - 657 = 14, so it stays 14 pixels from the right edge at any width.
constexpr int kTrackListRightGap = 687 - 16 - 657;
constexpr int kTrackListBottomGap = 371 - 48 - 150;
constexpr int kRawListRightGap = 687 - 16 - 658;
// At the design height of 371, the raw list starts at y 158, which is 213 above the bottom; it
// then keeps its fixed height of 124.
constexpr int kRawListBottomGap = 371 - 213;
constexpr int kRawListHeight = 124;
// At the design width, Panel1's left edge is at x 576, which is 111 pixels from the right.
constexpr int kPanelRightGap = 687 - 576;
constexpr int kStatusBarHeight = 27;
constexpr int kStatusPanel0Width = 450;
// Room for "DDE= " and a published value of the usual length.
constexpr int kStatusPanel1Width = 150;

// The label sizes were made for a narrower font than most systems have;
// narrowed a little, every label's text fits its place.
constexpr int kLabelStretch = 85;

// Each label gets a fixed place and a copy of the parent's font, narrowed to 85 %.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QRect place)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    QFont narrow = parent->font();
    narrow.setStretch(kLabelStretch);
    label->setFont(narrow);
    return label;
}

// A field's accessible name is its label's text, without the colon.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* text, QRect place, QLabel* label)
{
    // The label becomes the field's buddy, and its text without the colon names the field; "QTH
    // Lat:" becomes "QTH Lat".
    auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(place);
    label->setBuddy(edit);
    QString spoken = label->text();
    spoken.remove(QLatin1Char(':'));
    edit->setAccessibleName(spoken.trimmed());
    return edit;
}

TextListView* MakeList(QWidget* parent, const char* name, const char* spoken, const char* hint)
{
    auto* list = new TextListView(parent);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(QLatin1String(spoken));
    list->setToolTip(QLatin1String(hint));
    list->setAccessibleDescription(list->toolTip());
    // Tab reaches it after the fields, so the keyboard alone can run it.
    list->setFocusPolicy(Qt::StrongFocus);
    return list;
}

} // namespace

// VOK_SERVER refers to the endpoint that main() owns. store_ may be null, and then FormCreate
// loads no stored credentials.
TForm1::TForm1(DdeEndpoint& dde, QWidget* parent, SecretStore* store)
    : QWidget(parent), VOK_SERVER(dde), store_(store)
{
    setObjectName(QStringLiteral("Form1"));
    station_.source = &source_;
    DeclareProgramSettings(station_.settings);
    // Widgets are made before they are placed, connected and filled. FormCreate reads the settings
    // that the objects made below depend on.
    CreateComponents();
    PlaceComponents();
    ConnectHandlers();
    FormCreate();
    // After the settings are read: the rotator starts with them.
    rotatorPanel_ = new RotatorPanel(station_);
    StatusBar1->AddPanel(rotatorPanel_);
    // SkyLink takes the rotator panel's client and predictor, so the panel is made first and
    // deleted after the sky.
    sky_ = new SkyLink(*this, station_, *statusPanel0_, *Memo2, rotatorPanel_->client(), rotatorPanel_->predictor());
    // The double clicks of the panels, for the keyboard.
    StatusBar1->AddMenuEntry(QStringLiteral("&Account..."), [this] { OpenAccountDialog(); });
    StatusBar1->AddMenuEntry(QStringLiteral("&Rotator..."), [this] { rotatorPanel_->OpenDialog(); });
    StatusBar1->AddMenuEntry(QStringLiteral("&Sky view\tF2"), [this] { sky_->Toggle(); });
    // After the sky, whose marks it sets.
    path_ = new PathLink(*this, station_,
                         {[this] { ShowLists(); },
                          [this](std::optional<double> dxAzimuth, QSet<int> bothEnds) {
                              sky_->SetPathMarks(dxAzimuth, std::move(bothEnds));
                          },
                          [this](std::vector<SkyAngles> outline, std::function<bool(double, double, double)> behind) {
                              sky_->SetHorizon(std::move(outline), std::move(behind));
                          },
                          [this](bool budgetOn, QHash<int, MarginShade> shades) {
                              sky_->SetMarginShades(budgetOn, std::move(shades));
                          }});
    connect(&sky_->window(), &SkyWindow::dxStationAsked, path_, [this] { path_->OpenDialog(&sky_->window()); });
    connect(&sky_->window(), &SkyWindow::budgetAsked, path_, [this] { path_->OpenBudgetDialog(&sky_->window()); });
    source_.SetServiceBox([this] {
        // path_ is null until the PathLink exists and again once the destructor has removed it;
        // then no box is given.
        return path_ ? path_->watch().ServiceBox(station_.state) : std::optional<BoxEdges>();
    });
    StatusBar1->AddMenuEntry(QStringLiteral("&DX station..."), [this] { path_->OpenDialog(this); });
    StatusBar1->AddMenuEntry(QStringLiteral("&Link budget..."), [this] { path_->OpenBudgetDialog(this); });
    StatusBar1->AddMenuEntry(QStringLiteral("&Path\tF3"), [this] { path_->Toggle(); });
    // A stored place is used only when ReadWindowPlace accepts it within the minimum and largest
    // client sizes; otherwise the start place set in CreateComponents stays.
    if (const std::optional<QRect> place =
            ReadWindowPlace(LoadWindowSettings(station_.settings).geometry, kMinimumClientSize, kLargestClientSize))
        MoveToPlace(*this, *place);
}

TForm1::~TForm1()
{
    // The path goes first because its callbacks call into sky_. It is nulled so that ShowLists and
    // the service box skip it from now on.
    delete path_;
    path_ = nullptr;
    // Before the rotator client it watches goes.
    delete sky_;
    sky_ = nullptr;
    // Before the station it listens to goes; it says "q" to the daemon.
    delete rotatorPanel_;
}

void TForm1::CreateComponents()
{
    setWindowTitle(QStringLiteral("Avistrel   [tarvok]"));
    setWindowIcon(AppIcon());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // Families in order of preference, at 11 pixels whatever the screen's resolution.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPixelSize(11);
    setFont(font);
    move(kStartPlace);
    resize(kClientSize);
    setMinimumSize(kMinimumClientSize);

    Label1 = MakeLabel(this, "Label1", "QTH Lat:", {16, 17, 44, 13});
    Edit1 = MakeEdit(this, "Edit1", "46.0", {64, 15, 52, 21}, Label1);
    Label2 = MakeLabel(this, "Label2", "QTH Lon:", {128, 17, 47, 13});
    Edit2 = MakeEdit(this, "Edit2", "11.0", {180, 15, 52, 21}, Label2);
    Label4 = MakeLabel(this, "Label4", "QTH Alt:", {248, 17, 41, 13});
    Edit4 = MakeEdit(this, "Edit4", "650.0", {294, 15, 45, 21}, Label4);
    Label6 = MakeLabel(this, "Label6", "Scatter P:", {359, 17, 47, 13});
    Edit6 = MakeEdit(this, "Edit6", "jn56tr", {412, 15, 45, 21}, Label6);
    Edit6->setToolTip(QStringLiteral("ScatterPoint Center"));
    Label3 = MakeLabel(this, "Label3", "Radius:", {472, 17, 36, 13});
    Edit3 = MakeEdit(this, "Edit3", "1.5", {515, 15, 45, 21}, Label3);
    Edit3->setToolTip(QStringLiteral("ScatterPoint Radius"));
    for (QLineEdit* edit : {Edit6, Edit3})
        edit->setAccessibleDescription(edit->toolTip());

    Panel1 = new CaptionPanel(QStringLiteral("P1"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->resize(95, 30);
    Label7 = MakeLabel(Panel1, "Label7", "Track Nr:", {8, 8, 45, 13});
    // Opaque like the panel, so that the caption stays behind it.
    Label7->setBackgroundRole(QPalette::Button);
    Label7->setAutoFillBackground(true);
    Edit7 = MakeEdit(Panel1, "Edit7", "0", {64, 5, 27, 21}, Label7);

    Memo2 = MakeList(this, "Memo2", "Track list", "ondBclick = select track!");
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1 = MakeList(this, "Memo1", "Raw data", "onclick = datarequest!");
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setSpaceActivates(true);
    // Each buffer keeps a reference to its list, so it is made after the list. The first lines
    // name the list until data arrives.
    rawLines_.emplace(*Memo1);
    trackLines_.emplace(*Memo2);
    rawLines_->Replace({"Memo1"});
    trackLines_->Replace({"Memo2"});

    StatusBar1 = new StatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // Narrowed as the labels are, so that a published value fits panel 1
    // at the first size.
    QFont narrow = font;
    narrow.setStretch(kLabelStretch);
    StatusBar1->setFont(narrow);
    statusPanel0_ = new StatusPanel(kStatusPanel0Width, StatusPanel::Room::Yields);
    statusPanel0_->setObjectName(QStringLiteral("StatusPanel0"));
    statusPanel0_->setAccessibleName(QStringLiteral("Status"));
    // Panel 1 never takes less than its text, and takes what a wider
    // window gives.
    statusPanel1_ = new StatusPanel(kStatusPanel1Width, StatusPanel::Room::KeepsText);
    statusPanel1_->setObjectName(QStringLiteral("StatusPanel1"));
    statusPanel1_->setAccessibleName(QStringLiteral("Published value"));
    statusPanel1_->setIndent(2);
    // The states beside it are indicators; their whole texts are in the
    // tool tips and the accessible descriptions.
    servicePanel_ = new StatusPanel(0, StatusPanel::Room::Indicator);
    servicePanel_->setObjectName(QStringLiteral("ServicePanel"));
    servicePanel_->setAccessibleName(QStringLiteral("Data source"));
    receiverPanel_ = new StatusPanel(0, StatusPanel::Room::Indicator);
    receiverPanel_->setObjectName(QStringLiteral("ReceiverPanel"));
    receiverPanel_->setAccessibleName(QStringLiteral("Receiver"));
    // Hidden until RefreshServiceStatus finds a receiver beside the service.
    receiverPanel_->hide();
    ddeState_ = new StatusPanel(0, StatusPanel::Room::Indicator);
    ddeState_->setObjectName(QStringLiteral("DdeState"));
    ddeState_->setAccessibleName(QStringLiteral("DDE endpoint"));
    StatusBar1->AddPanel(statusPanel0_);
    StatusBar1->AddPanel(statusPanel1_, 1);
    StatusBar1->AddPanel(servicePanel_);
    StatusBar1->AddPanel(receiverPanel_);
    StatusBar1->AddPanel(ddeState_);

    OpenSkyTimer = new QTimer(this);
    OpenSkyTimer->setObjectName(QStringLiteral("OpenSkyTimer"));
    // A default until FormCreate sets the interval from the settings.
    OpenSkyTimer->setInterval(kDefaultPollSeconds * 1000);
    // The next poll a whole interval after the last, not anywhere in a
    // coarse timer's 5 %.
    OpenSkyTimer->setTimerType(Qt::PreciseTimer);
    serviceClock_ = new QTimer(this);
    serviceClock_->setObjectName(QStringLiteral("ServiceClock"));
    serviceClock_->setInterval(kServiceClockMs);
    VOK_SERVER.setObjectName(QStringLiteral("VOK_DATA"));

    // Labels never take focus, so Tab moves only through the fields, the lists and the status bar,
    // in the order set below.
    for (QWidget* label : {Label1, Label2, Label3, Label4, Label6, Label7})
        label->setFocusPolicy(Qt::NoFocus);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit4);
    setTabOrder(Edit4, Edit6);
    setTabOrder(Edit6, Edit3);
    setTabOrder(Edit3, Edit7);
    setTabOrder(Edit7, Memo1);
    setTabOrder(Memo1, Memo2);
    setTabOrder(Memo2, StatusBar1);
}

void TForm1::PlaceComponents()
{
    const int w = width();
    const int h = height();
    // Sizes are clamped at zero, so a window shrunk below the gaps never gets a negative geometry.
    // At 687 × 371 the track list is 687 - 16 - 14 = 657 wide and 371 - 48 - 173 = 150 high.
    Memo2->setGeometry(16, 48, std::max(0, w - 16 - kTrackListRightGap), std::max(0, h - 48 - kTrackListBottomGap));
    // The raw list keeps its height and moves with the bottom edge; only its width follows the
    // window.
    Memo1->setGeometry(16, h - kRawListBottomGap, std::max(0, w - 16 - kRawListRightGap), kRawListHeight);
    Panel1->move(w - kPanelRightGap, 10);
    // The status bar spans the full width along the bottom.
    StatusBar1->setGeometry(0, h - kStatusBarHeight, w, kStatusBarHeight);
}

void TForm1::ConnectHandlers()
{
    // Edit7 is left out; its keys reach Edit7KeyPress through the event filter instead.
    const struct {
        QLineEdit* edit;
        Field field;
    } changing[] = {{Edit1, Field::Edit1}, {Edit2, Field::Edit2}, {Edit3, Field::Edit3},
                    {Edit4, Field::Edit4}, {Edit6, Field::Edit6}};
    for (const auto& [edit, field] : changing) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, which = field](const QString& text) { FieldChanged(station_, which, FromWindowText(text)); });
    }
    connect(Memo1, &TextListView::clicked, this, &TForm1::Memo1Click);
    connect(Memo2, &TextListView::doubleClicked, this, &TForm1::Memo2DblClick);
    // Enter on a list does what a click or a double-click does, so the keyboard alone can run both
    // lists.
    connect(Memo1, &TextListView::keyActivated, this, &TForm1::Memo1Click);
    connect(Memo2, &TextListView::keyActivated, this, &TForm1::Memo2DblClick);
    // The filter lets the window see Edit7's keys and every field's loss of focus.
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit6, Edit7})
        edit->installEventFilter(this);
    connect(OpenSkyTimer, &QTimer::timeout, this, &TForm1::OpenSkyTimerTimer);
    connect(serviceClock_, &QTimer::timeout, this, &TForm1::RefreshServiceStatus);
    // Started at once, so the service text counts down even before the first poll.
    serviceClock_->start();
    servicePanel_->installEventFilter(this);
    connect(&VOK_SERVER, &DdeEndpoint::StateChanged, this, &TForm1::ShowDdeState);
    // Shown once here, since StateChanged reports only later changes.
    ShowDdeState();
    inputHold_ = new InputHold(*this, [this] { return station_.pollInProgress; }, this);
    // Set only after the hold exists.
    station_.windowHoldsInput = true;
}

QLineEdit* TForm1::FieldEdit(Field field) const
{
    switch (field) {
    case Field::Edit1: return Edit1;
    case Field::Edit2: return Edit2;
    case Field::Edit3: return Edit3;
    case Field::Edit4: return Edit4;
    case Field::Edit6: return Edit6;
    case Field::Edit7: return Edit7;
    }
    // Reached only for a value outside the enum, and then gives Edit7.
    return Edit7;
}

// --- Handlers -------------------------------------------------------------

void TForm1::FormCreate()
{
    ::FormCreate(station_);
    // The interval comes from station_.state as ::FormCreate left it, in milliseconds; 10 seconds
    // gives 10000.
    OpenSkyTimer->setInterval(station_.state.PollSeconds * 1000);
    RefreshServiceStatus();
    ShowLists();
    if (store_) {
        store_->Load([this](const SecretStore::Result& result) {
            // Typed in meanwhile: that choice stands.
            if (result.outcome == SecretStore::Outcome::Done && !source_.Session().GetCredentials())
                source_.Session().SetCredentials(result.credentials);
            RefreshServiceStatus();
        });
    }
    // The check runs in the background; only a problem it finds changes the session and the status
    // text.
    CheckCurlVersion(this, [this](const std::string& problem) {
        source_.Session().SetCurlProblem(problem);
        RefreshServiceStatus();
    });
}

void TForm1::OpenAccountDialog()
{
    if (!accountDialog_) {
        // Made once and reused on every later open. The token URL is read through a function, so
        // each use sees the current settings.
        accountDialog_ = new AccountDialog(
            source_.Session(), [this] { return LoadServiceSettings(station_.settings).tokenUrl; }, store_, station_.fetchTimeoutMs, this);
        // A top-level window of its own, though it remains a child object of this window.
        accountDialog_->setWindowFlag(Qt::Window);
        connect(accountDialog_, &AccountDialog::CredentialsChanged, this, &TForm1::RefreshServiceStatus);
    }
    accountDialog_->show();
    accountDialog_->raise();
    accountDialog_->activateWindow();
}

void TForm1::FormClose(QCloseEvent* event)
{
    // A second close request during the close's own wait adds nothing.
    if (closing_) {
        event->ignore();
        return;
    }
    closing_ = true;
    // The sky records its state before ::FormClose writes the settings.
    sky_->Remember();
    // A maximized window's place says nothing of the size the operator chose.
    if (!isMaximized() && !isFullScreen())
        StoreWindowSettings(station_.settings, {WindowPlaceText(*this)});
    try {
        ::FormClose(station_);
        event->accept();
    } catch (const std::exception& error) {
        // The settings were not written: the window stays, so that nothing
        // of the session is lost, and the next close tries again.
        event->ignore();
        closing_ = false;
        QMessageBox::critical(this, QStringLiteral("Avistrel"), ToWindowText(error.what()));
        return;
    }
    // The flag spans only the call to ::FormClose.
    closing_ = false;
}

void TForm1::Memo1Click()
{
    ::Memo1Click(station_);
    // The path is recomputed from what the click fetched, then the lists are shown at once instead
    // of waiting for the queued ShowLists.
    path_->AfterPoll();
    ShowLists();
}

void TForm1::Memo2DblClick()
{
    ::Memo2DblClick(station_, Memo2->textCursor().blockNumber() + 1);
}

void TForm1::Edit7KeyPress(const QKeyEvent& event)
{
    // Enter becomes 13. Any other key passes its text only when that text is exactly one byte
    // after FromWindowText. A key with no text, or one that gives several bytes, passes 0.
    char key = 0;
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        key = 13;
    else if (const std::string typed = FromWindowText(event.text()); typed.size() == 1)
        key = typed.front();
    ::Edit7KeyPress(station_, key);
    ShowLists();
}

void TForm1::OpenSkyTimerTimer()
{
    // A timed poll is followed by the same path update and list display as a poll started by a
    // click.
    RunPoll(station_);
    path_->AfterPoll();
    ShowLists();
}

void TForm1::ShowDdeState()
{
    auto condition = StatusPanel::Condition::Off;
    switch (VOK_SERVER.state()) {
    // NotAvailable and Lost both show as a fault; the text says which of them applies.
    case DdeEndpoint::State::Off: condition = StatusPanel::Condition::Off; break;
    case DdeEndpoint::State::NotAvailable:
    case DdeEndpoint::State::Lost: condition = StatusPanel::Condition::Fault; break;
    case DdeEndpoint::State::Waiting: condition = StatusPanel::Condition::Waiting; break;
    case DdeEndpoint::State::Serving: condition = StatusPanel::Condition::Good; break;
    }
    const QString shown = ToWindowText(VOK_SERVER.StatusText());
    ddeState_->setText(shown);
    ddeState_->setToolTip(shown);
    ddeState_->setMark(QStringLiteral("DDE"), condition);
}

void TForm1::RefreshServiceStatus()
{
    // The receiver panel is shown only while the source reports a receiver beside this station.
    const bool beside = !source_.ReceiverBeside(station_).empty();
    receiverPanel_->setVisible(beside);
    if (beside && receiverPanel_->text().isEmpty())
        SetReceiverStatus(kReceiverNotAskedYet);
    // A receiver's text stands until the next poll replaces it; the
    // service's says nothing about a receiver.
    if (SourceOfAddress(station_.state.QueryBase) == FeedSource::Receiver) {
        // While the query base points at a receiver, the service's own text is not shown; the
        // panel is filled only when empty.
        if (servicePanel_->text().isEmpty())
            SetServiceStatus(kReceiverNotAskedYet);
        return;
    }
    // Between polls only a wait's countdown changes; an unchanged text is
    // not set again.
    SetServiceStatus(source_.Session().StatusText(station_.clock()));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose(event);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A sky window restored at start was shown first; the operator starts
    // here all the same.
    if (!event->spontaneous() && !shownBefore_) {
        shownBefore_ = true;
        activateWindow();
    }
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Re-anchors the lists, the panel and the status bar to the new size.
    PlaceComponents();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The key goes on to the field afterwards, Enter included.
    if (watched == Edit7 && event->type() == QEvent::KeyPress)
        Edit7KeyPress(*static_cast<QKeyEvent*>(event));
    // A field left shows its text from the start: "580.0000" in a narrow
    // field must not read as "0.0000". Not for a context menu, whose Copy
    // needs the selection, nor while another window is in front.
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (auto* edit = qobject_cast<QLineEdit*>(watched);
            edit && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            edit->setCursorPosition(0);
    }
    if (watched == servicePanel_ && event->type() == QEvent::MouseButtonDblClick)
        OpenAccountDialog();
    // The base filter lets every event continue to its receiver.
    return QWidget::eventFilter(watched, event);
}

// --- The station's window ------------------------------------------------

void TForm1::ShowLists()
{
    // Cleared first, so a change made while showing queues a new ShowLists instead of being lost.
    showListsPending_ = false;
    rawLines_->Show();
    trackLines_->Show();
    // The path first: it hands the sky its marks.
    if (path_)
        path_->Refresh();
    if (sky_)
        sky_->Refresh();
}

void TForm1::ListsChanged()
{
    if (showListsPending_)
        return;
    showListsPending_ = true;
    // Queued, so thousands of appends during a poll lead to one ShowLists once control returns to
    // the event loop.
    QMetaObject::invokeMethod(this, &TForm1::ShowLists, Qt::QueuedConnection);
}

void TForm1::SetRawText(const std::string& text)
{
    rawLines_->Replace(SplitLines(text));
    ListsChanged();
}

void TForm1::AppendRawLine(const std::string& line)
{
    rawLines_->Append(line);
    ListsChanged();
}

std::vector<std::string> TForm1::RawLines() const { return rawLines_->Lines(); }

void TForm1::ClearTrackList()
{
    // The picture never shows aircraft that the list no longer has.
    aircraft_.clear();
    trackLines_->Replace({});
    ListsChanged();
}

void TForm1::AppendTrackLine(const std::string& line)
{
    trackLines_->Append(line);
    ListsChanged();
}

std::vector<std::string> TForm1::TrackLines() const { return trackLines_->Lines(); }

// A copy is kept; ClearTrackList empties it together with the track list.
void TForm1::SetAircraft(const std::vector<AircraftRecord>& aircraft) { aircraft_ = aircraft; }

// 0 selects panel 0; any other number selects panel 1.
void TForm1::SetStatusText(int panel, const std::string& text)
{
    (panel == 0 ? statusPanel0_ : statusPanel1_)->setText(ToWindowText(text));
}

std::string TForm1::FieldText(Field field) const { return FromWindowText(FieldEdit(field)->text()); }

void TForm1::SetFieldText(Field field, const std::string& text)
{
    QLineEdit* edit = FieldEdit(field);
    const QString shown = ToWindowText(text);
    // An unchanged text is left alone, so the cursor and the selection stay where the operator had
    // them.
    if (edit->text() == shown)
        return;
    // setText emits textChanged, so FieldChanged runs just as it does for typing.
    edit->setText(shown);
    // From its start, as a field left by the operator shows it.
    if (!edit->hasFocus())
        edit->setCursorPosition(0);
}

void TForm1::SetFieldHint(Field field, const std::string& hint)
{
    QLineEdit* edit = FieldEdit(field);
    edit->setToolTip(ToWindowText(hint));
    edit->setAccessibleDescription(edit->toolTip());
}

void TForm1::SetInputsEnabled(bool enabled)
{
    // Edit7 stays enabled.
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit6})
        edit->setEnabled(enabled);
}

void TForm1::FocusField(Field field) { FieldEdit(field)->setFocus(Qt::OtherFocusReason); }

void TForm1::SetCaption(const std::string& caption) { setWindowTitle(ToWindowText(caption)); }

void TForm1::SetRawListHint(const std::string& hint)
{
    Memo1->setToolTip(ToWindowText(hint));
    Memo1->setAccessibleDescription(Memo1->toolTip());
}

void TForm1::SetTimerEnabled(bool enabled)
{
    // start() on a running timer restarts it, so the next poll comes a full interval from now.
    if (enabled)
        OpenSkyTimer->start();
    else
        OpenSkyTimer->stop();
}

void TForm1::SetDdeItemText(const std::string& text) { VOK_SERVER.SetItemText(text); }

void TForm1::SetReceiverStatus(const std::string& text)
{
    const QString shown = ToWindowText(text);
    if (receiverPanel_->text() == shown)
        return;
    receiverPanel_->setText(shown);
    receiverPanel_->setToolTip(shown);
    receiverPanel_->setMark(QStringLiteral("RX"), StatusPanel::Condition::Neutral);
}

void TForm1::SetServiceStatus(const std::string& text)
{
    // The service's full text ends with what a day's credits give.
    const QString shown = ToWindowText(text);
    // rfind with position 0 is a starts-with test; only the service's own text gets the day-budget
    // line.
    const std::string budget = text.rfind("OpenSky", 0) == 0 ? source_.DayBudget(station_) : std::string();
    const QString full = budget.empty() ? shown : shown + QStringLiteral("\n") + ToWindowText(budget);
    // Compared with both texts, so a change in the budget line alone still updates the panel.
    if (servicePanel_->text() == shown && servicePanel_->accessibleDescription() == full)
        return;
    servicePanel_->setText(shown);
    servicePanel_->setToolTip(full + QStringLiteral("\nDouble-click for the account dialog."));
    servicePanel_->setAccessibleDescription(full);
    // Texts starting with "Receiver" get the RX mark; all others get OS.
    const bool receiver = shown.startsWith(QStringLiteral("Receiver"));
    servicePanel_->setMark(receiver ? QStringLiteral("RX") : QStringLiteral("OS"), StatusPanel::Condition::Neutral);
}
