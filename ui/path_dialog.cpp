/*
 * Builds the DX station dialog: one line edit per setting, an auto-follow box, two file rows with
 * Browse buttons and a status label under the form. Any edit or toggle calls ShowStatus.
 * ShowStatus reads every field back through Settings, configures the preview PathWatch, updates it
 * for the operator's station with no aircraft, and shows the summary text. OK emits Chosen with
 * those same Settings and then accepts; Cancel only rejects.
 */
#include "path_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "horizon_text.h"
#include "window_text.h"

namespace {

// The hint serves as both the tooltip and the accessible description. The stored text goes through
// ToWindowText, and Settings turns it back with FromWindowText.
QLineEdit* Field(const char* name, const std::string& text, const char* hint, QWidget* parent)
{
    auto* edit = new QLineEdit(ToWindowText(text), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(QLatin1String(hint));
    edit->setAccessibleDescription(edit->toolTip());
    return edit;
}

} // namespace

PathDialog::PathDialog(const PathSettings& settings, const StationState& own, QWidget* parent)
    : QDialog(parent), own_(own), autoFollowText_(settings.autoFollow)
{
    setObjectName(QStringLiteral("PathDialog"));
    setWindowTitle(QStringLiteral("DX station"));

    locator_ = Field("PathDxLocator", settings.dxLocator, "Six characters, such as JO62QM; empty: no DX station",
                     this);
    locator_->setMaxLength(32);
    height_ = Field("PathDxHeight", settings.dxAltitude, "Metres above the ellipsoid", this);
    minElevation_ = Field("PathMinElevation", settings.minElevation,
                          "The lowest elevation, at either end, that counts as seen", this);
    frequency_ = Field("PathFrequency", settings.frequencyMHz, "For the Doppler shift; 0: none", this);
    autoFollow_ = new QCheckBox(QStringLiteral("&Auto-follow the best aircraft of the path"), this);
    autoFollow_->setObjectName(QStringLiteral("PathAutoFollow"));
    // Only the exact text "1" checks the box. A stored "yes" leaves it unchecked, and
    // autoFollowText_ still keeps "yes".
    autoFollow_->setChecked(settings.autoFollow == "1");
    horizon_ = Field("PathHorizon", settings.horizon,
                     "Your station's horizon profile: azimuth and elevation pairs; empty: none", this);
    dxHorizon_ = Field("PathDxHorizon", settings.dxHorizon,
                       "The DX station's horizon profile: azimuth and elevation pairs; empty: none", this);
    refraction_ = Field("PathRefraction", settings.refraction,
                        "The effective Earth radius factor k: 1 for none, 4/3 for the standard atmosphere", this);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("PathDialogStatus"));
    status_->setAccessibleName(QStringLiteral("Path"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    // Room for a reason of two lines without the dialog jumping.
    status_->setMinimumWidth(360);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("DX &locator:"), locator_);
    form->addRow(QStringLiteral("DX &height (m):"), height_);
    form->addRow(QStringLiteral("Lowest &elevation (\u00B0):"), minElevation_);
    form->addRow(QStringLiteral("&Frequency (MHz):"), frequency_);
    form->addRow(autoFollow_);
    FileRow(*form, QStringLiteral("Ho&rizon file:"), horizon_, QStringLiteral("&Browse..."),
            QStringLiteral("Your station's horizon profile"));
    FileRow(*form, QStringLiteral("DX hori&zon file:"), dxHorizon_, QStringLiteral("Bro&wse..."),
            QStringLiteral("The DX station's horizon profile"));
    form->addRow(QStringLiteral("Refraction &k:"), refraction_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    // Connected only after every field has its starting text, so building the dialog fires no
    // textChanged. The explicit ShowStatus at the end covers that first showing.
    for (QLineEdit* edit : {locator_, height_, minElevation_, frequency_, horizon_, dxHorizon_, refraction_})
        connect(edit, &QLineEdit::textChanged, this, &PathDialog::ShowStatus);
    // Marking the box as touched makes Settings report "1" or "0" from now on, instead of the
    // stored text.
    connect(autoFollow_, &QCheckBox::toggled, this, [this] {
        autoFollowTouched_ = true;
        ShowStatus();
    });
    // Chosen carries the texts exactly as typed, unvalidated. A text that cannot be used is passed
    // on as it is.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        emit Chosen(Settings());
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ShowStatus();
}

PathSettings PathDialog::Settings() const
{
    PathSettings settings;
    settings.dxLocator = FromWindowText(locator_->text());
    settings.dxAltitude = FromWindowText(height_->text());
    settings.minElevation = FromWindowText(minElevation_->text());
    settings.frequencyMHz = FromWindowText(frequency_->text());
    // For example, a stored "2" is returned as "2" until the box is toggled. After a toggle that
    // leaves the box unchecked, it is returned as "0".
    settings.autoFollow = autoFollowTouched_ ? (autoFollow_->isChecked() ? "1" : "0") : autoFollowText_;
    settings.horizon = FromWindowText(horizon_->text());
    settings.dxHorizon = FromWindowText(dxHorizon_->text());
    settings.refraction = FromWindowText(refraction_->text());
    return settings;
}

void PathDialog::FileRow(QFormLayout& form, const QString& label, QLineEdit* edit, const QString& button,
                         const QString& caption)
{
    auto* name = new QLabel(label, this);
    // The label's mnemonic leads into the text.
    name->setBuddy(edit);
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    auto* browse = new QPushButton(button, this);
    browse->setObjectName(edit->objectName() + QStringLiteral("Browse"));
    // Without this, the Browse button would take Enter while it has focus. With it, Enter goes to
    // the dialog's OK.
    browse->setAutoDefault(false);
    browse->setAccessibleDescription(QStringLiteral("Choose the file: ") + caption);
    row->addWidget(browse);
    form.addRow(name, row);
    connect(browse, &QPushButton::clicked, this, [this, edit, caption] {
        // The chooser opens at the field's current text, so a typed path is used as its starting
        // place.
        const QString chosen = QFileDialog::getOpenFileName(
            this, caption, edit->text(), QStringLiteral("Horizon profiles (*.hrz *.txt *.csv);;All files (*)"));
        // A cancelled chooser returns an empty string, which would otherwise wipe the typed path.
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
}

QString PathDialog::StatusText() const { return status_->text(); }

void PathDialog::ShowStatus()
{
    // The path as the window would have it, without aircraft.
    preview_.Configure(Settings());
    // The preview is updated with an empty aircraft list, so the summary covers only the two ends
    // and the settings.
    preview_.Update(own_, {}, 0);
    const std::string status = PathDialogSummary(preview_);
    // The summary is UTF-8, and the degree sign is one character that needs it, so it is decoded
    // with its explicit length.
    const QString shown = QString::fromUtf8(status.data(), static_cast<qsizetype>(status.size()));
    status_->setText(shown);
    status_->setAccessibleDescription(shown);
}
