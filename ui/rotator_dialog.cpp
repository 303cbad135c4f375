/*
 * Edits the rotator's settings and tests a connection without touching the running client. The
 * fields start from the stored address, or from the kept one while the rotator is off, with
 * defaults when it does not parse. Test restarts a single-shot timer, and StartTest checks the
 * host, then hands the parsed address to a RotatorProbe whose Finished shows the result. Any edit
 * of host or port stops the timer, cancels the probe and clears both result and complaint. OK
 * checks the host only with steering on, then emits Chosen with Settings() and whether the rotator
 * is being switched off.
 */
#include "rotator_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "rotator_address.h"
#include "rotator_client.h"
#include "rotator_options.h"
#include "rotator_probe.h"
#include "window_text.h"

namespace {

constexpr int kDefaultPort = 4533; // rotctld's own
constexpr const char* kDefaultHost = "localhost";
// Presses in quick succession make one test.
constexpr int kTestDebounceMs = 300;
// The probe's time limit, in milliseconds.
constexpr int kTestTimeoutMs = 5000;

// Each box starts at zero. The maximum and decimals vary: 90 with one decimal for elevation, 180
// with two for the step.
QDoubleSpinBox* DegreesBox(double maximum, int decimals, double value, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, maximum);
    box->setDecimals(decimals);
    box->setSuffix(QStringLiteral("\u00B0"));
    box->setValue(value);
    return box;
}

} // namespace

RotatorDialog::RotatorDialog(const RotatorSettings& settings, const RotatorClient& client, QWidget* parent)
    : QDialog(parent), testDebounce_(new QTimer(this)), probe_(new RotatorProbe(this))
{
    setObjectName(QStringLiteral("RotatorDialog"));
    setWindowTitle(QStringLiteral("Rotator"));
    const RotatorOptions options = ReadRotatorOptions(settings);
    // Switched off, the rotator keeps its address for the next time.
    const std::string& stored = settings.address.empty() ? settings.keptAddress : settings.address;
    // On, the stored address is used; off with an empty address, the kept one is.
    const RotatorAddress address = ParseRotatorAddress(stored);
    // A client in any state but Off counts, connecting or faulty included, but only if an address
    // is stored.
    wasOn_ = client.state() != RotatorClient::State::Off && !settings.address.empty();
    keptAddress_ = settings.keptAddress;

    on_ = new QCheckBox(QStringLiteral("Steer the rotator"), this);
    on_->setObjectName(QStringLiteral("RotatorOn"));
    on_->setChecked(!settings.address.empty());
    host_ = new QLineEdit(this);
    host_->setObjectName(QStringLiteral("RotatorHost"));
    // Unparsable stored text is shown as it stands so it can be corrected, and an empty one
    // becomes localhost. The port then takes the default.
    host_->setText(QString::fromStdString(address.ok() ? address.host : stored.empty() ? kDefaultHost : stored));
    hostProblem_ = new QLabel(this);
    hostProblem_->setObjectName(QStringLiteral("RotatorHostProblem"));
    hostProblem_->setAccessibleName(QStringLiteral("Host problem"));
    hostProblem_->setTextFormat(Qt::PlainText);
    hostProblem_->hide();
    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("RotatorPort"));
    port_->setRange(1, 65535);
    // The port box's range keeps the later cast to a 16-bit port lossless.
    port_->setValue(address.ok() ? address.port : kDefaultPort);
    minElevation_ = DegreesBox(90, 1, options.limits.minElevation, this);
    minElevation_->setObjectName(QStringLiteral("RotatorMinElevation"));
    step_ = DegreesBox(180, 2, options.limits.step, this);
    step_->setObjectName(QStringLiteral("RotatorStep"));

    auto* test = new QPushButton(QStringLiteral("&Test"), this);
    test->setObjectName(QStringLiteral("RotatorTest"));
    test->setToolTip(QStringLiteral("Reads where the rotator points, with the host and port above"));
    testResult_ = new QLabel(this);
    testResult_->setObjectName(QStringLiteral("RotatorTestResult"));
    testResult_->setAccessibleName(QStringLiteral("Test result"));
    testResult_->setTextFormat(Qt::PlainText);

    auto* form = new QFormLayout;
    form->addRow(on_);
    form->addRow(QStringLiteral("&Host:"), host_);
    // Across the whole row, unwrapped: the dialog widens to the reason.
    form->addRow(hostProblem_);
    form->addRow(QStringLiteral("&Port:"), port_);
    form->addRow(QStringLiteral("&Minimum elevation:"), minElevation_);
    form->addRow(QStringLiteral("&Step:"), step_);
    form->addRow(test, testResult_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    testDebounce_->setSingleShot(true);
    testDebounce_->setInterval(kTestDebounceMs);
    // qOverload picks start() without arguments, which restarts a running timer, so each click
    // pushes the test 300 ms later.
    connect(test, &QPushButton::clicked, testDebounce_, qOverload<>(&QTimer::start));
    connect(testDebounce_, &QTimer::timeout, this, &RotatorDialog::StartTest);
    connect(probe_, &RotatorProbe::Finished, this, &RotatorDialog::ShowTest);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Off, a host that cannot be used is only not kept.
        if (on_->isChecked() && !ShowHostProblem())
            return;
        // switchedOff is true only when the dialog opened with the rotator on and closes with it
        // off.
        emit Chosen(Settings(), wasOn_ && !on_->isChecked());
        accept();
    });
    // A result or a complaint about other fields would mislead.
    connect(host_, &QLineEdit::textChanged, this, &RotatorDialog::FieldsChanged);
    connect(port_, &QSpinBox::valueChanged, this, &RotatorDialog::FieldsChanged);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

RotatorSettings RotatorDialog::Settings() const
{
    RotatorSettings settings;
    // On, only address is set. Off, address stays empty and keptAddress holds the fields' address
    // if the host is usable, else the one read at opening.
    if (on_->isChecked())
        settings.address = AddressText();
    else
        settings.keptAddress = HostProblemText().empty() ? AddressText() : keptAddress_;
    // Elevation and step are stored whether the rotator is on or off.
    settings.minElevation = SettingNumberText(minElevation_->value());
    settings.step = SettingNumberText(step_->value());
    return settings;
}

void RotatorDialog::StartTest()
{
    // An unusable host shows its reason under the field, moves the focus there and fails the test
    // without a probe.
    if (!ShowHostProblem()) {
        ShowTest(false, "the host above cannot be used");
        return;
    }
    testResult_->setText(QStringLiteral("testing\u2026"));
    testResult_->setAccessibleDescription(testResult_->text());
    // The address is parsed again from the fields, so the probe uses what they show now.
    probe_->Start(ParseRotatorAddress(AddressText()), kTestTimeoutMs);
}

void RotatorDialog::FieldsChanged()
{
    // Also stops a pending test, so a click just before an edit runs nothing.
    testDebounce_->stop();
    probe_->Cancel();
    testResult_->clear();
    testResult_->setAccessibleDescription(QString());
    hostProblem_->clear();
    hostProblem_->hide();
    host_->setAccessibleDescription(QString());
}

std::string RotatorDialog::HostProblemText() const
{
    const std::string host = HostText();
    // An empty host has its own sentence. Otherwise HostProblem's phrase, empty when usable, is
    // wrapped as a sentence; for example a phrase p gives "Host p.".
    if (host.empty())
        return "Enter the host that rotctld runs on, such as localhost.";
    const std::string problem = HostProblem(host);
    return problem.empty() ? problem : "Host " + problem + ".";
}

bool RotatorDialog::ShowHostProblem()
{
    const QString problem = ToWindowText(HostProblemText());
    hostProblem_->setText(problem);
    hostProblem_->setVisible(!problem.isEmpty());
    host_->setAccessibleDescription(problem);
    if (problem.isEmpty())
        return true;
    host_->setFocus(Qt::OtherFocusReason);
    return false;
}

std::string RotatorDialog::HostText() const
{
    // Example: "  [::1] " becomes "::1"; a bracket only at one end stays.
    QString host = host_->text().trimmed();
    // An IPv6 address typed with its brackets.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    return FromWindowText(host);
}

std::string RotatorDialog::AddressText() const
{
    RotatorAddress address;
    address.host = HostText();
    // The port box allows only 1 to 65535, so the cast to 16 bits keeps the value.
    address.port = static_cast<std::uint16_t>(port_->value());
    return address.Shown();
}

void RotatorDialog::ShowTest(bool ok, const std::string& text)
{
    // Success shows the probe's text as it is; failure prefixes "failed: ".
    const QString shown = (ok ? QString() : QStringLiteral("failed: ")) + ToWindowText(text);
    testResult_->setText(shown);
    testResult_->setAccessibleDescription(shown);
}
