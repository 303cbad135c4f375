/*
 * Lets the operator edit the link-budget texts and the path order, and shows a live summary
 * computed from them below the fields. Fields start from the stored BudgetSettings texts and are
 * read back unparsed by Settings(). The dialog never judges a value itself: BudgetSummaryText does
 * that, using the path keys copied at construction. Every text edit and every change of order runs
 * ShowStatus, which rebuilds the settings from the widgets and resets the label. OK emits Chosen
 * with those settings and then closes the dialog.
 */
#include "budget_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "budget_text.h"
#include "window_text.h"

namespace {

// Builds one line edit that holds the stored text, limited to 32 characters. Its hint serves as
// both the tool tip and the accessible description, so a screen reader user hears what a mouse
// user sees.
QLineEdit* Field(const char* name, const std::string& text, const char* hint, QWidget* parent)
{
    auto* edit = new QLineEdit(ToWindowText(text), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(32);
    edit->setToolTip(QLatin1String(hint));
    edit->setAccessibleDescription(edit->toolTip());
    return edit;
}

} // namespace

BudgetDialog::BudgetDialog(const BudgetSettings& settings, const PathSettings& path, QWidget* parent)
    : QDialog(parent), path_(path)
{
    setObjectName(QStringLiteral("BudgetDialog"));
    setWindowTitle(QStringLiteral("Link budget"));

    power_ = Field("BudgetPower", settings.txPowerW, "Transmitter power in watts; the DX's is taken as the same", this);
    gain_ = Field("BudgetGain", settings.antGainDbi, "Your antenna's gain in dBi", this);
    dxGain_ = Field("BudgetDxGain", settings.dxAntGainDbi, "The DX station's antenna gain in dBi", this);
    noiseFigure_ = Field("BudgetNoiseFigure", settings.noiseFigureDb,
                         "Receiver noise figure in dB; the DX's is taken as the same", this);
    bandwidth_ = Field("BudgetBandwidth", settings.bandwidthHz, "The mode's noise bandwidth in Hz", this);
    requiredSnr_ = Field("BudgetRequiredSnr", settings.requiredSnrDb, "The S/N the mode needs in that bandwidth", this);
    loss_ = Field("BudgetLoss", settings.linkLossDb, "Cables and other losses, both ends together, in dB", this);
    crossSection_ = Field("BudgetCrossSection", settings.rcsDbsm,
                          "Radar cross-section in dBsm of an aircraft that does not send its size", this);
    order_ = new QComboBox(this);
    order_->setObjectName(QStringLiteral("BudgetOrder"));
    order_->addItem(QStringLiteral("By time in common view"), QStringLiteral("view"));
    order_->addItem(QStringLiteral("By margin"), QStringLiteral("margin"));
    // A text of neither kind stays as it is until another is chosen.
    const QString rank = ToWindowText(settings.pathRank);
    // findData compares item data, not labels. A stored rank other than "view" or "margin" is
    // therefore added as its own item, labelled with its own text. Without that, findData would
    // give -1 and the box would show no selection.
    if (order_->findData(rank) < 0)
        order_->addItem(rank, rank);
    order_->setCurrentIndex(order_->findData(rank));
    order_->setAccessibleDescription(QStringLiteral("The order of the Path window and of auto-follow"));

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("BudgetDialogStatus"));
    status_->setAccessibleName(QStringLiteral("Link budget"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setMinimumWidth(380);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Transmitter &power (W):"), power_);
    form->addRow(QStringLiteral("Antenna &gain (dBi):"), gain_);
    form->addRow(QStringLiteral("D&X antenna gain (dBi):"), dxGain_);
    form->addRow(QStringLiteral("&Noise figure (dB):"), noiseFigure_);
    form->addRow(QStringLiteral("&Bandwidth (Hz):"), bandwidth_);
    form->addRow(QStringLiteral("&Required S/N (dB):"), requiredSnr_);
    form->addRow(QStringLiteral("&Losses (dB):"), loss_);
    form->addRow(QStringLiteral("&Cross-section, size unknown (dBsm):"), crossSection_);
    form->addRow(QStringLiteral("&Order:"), order_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    for (QLineEdit* edit : {power_, gain_, dxGain_, noiseFigure_, bandwidth_, requiredSnr_, loss_, crossSection_})
        connect(edit, &QLineEdit::textChanged, this, &BudgetDialog::ShowStatus);
    // The order goes into the summary too, so changing it re-runs the budget text even when no
    // field changed.
    connect(order_, &QComboBox::currentIndexChanged, this, &BudgetDialog::ShowStatus);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Chosen is emitted before accept(), so receivers get the settings while the dialog still
        // exists.
        emit Chosen(Settings());
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The initial texts were set before these connections existed, so no textChanged fired for
    // them. Without this call, the label would stay empty until the first edit.
    ShowStatus();
}

BudgetSettings BudgetDialog::Settings() const
{
    BudgetSettings settings;
    settings.txPowerW = FromWindowText(power_->text());
    settings.antGainDbi = FromWindowText(gain_->text());
    settings.dxAntGainDbi = FromWindowText(dxGain_->text());
    settings.noiseFigureDb = FromWindowText(noiseFigure_->text());
    settings.bandwidthHz = FromWindowText(bandwidth_->text());
    settings.requiredSnrDb = FromWindowText(requiredSnr_->text());
    settings.linkLossDb = FromWindowText(loss_->text());
    settings.rcsDbsm = FromWindowText(crossSection_->text());
    // The item's data, not its label, is stored, so "view" and "margin" come back unchanged
    // whatever the wording on screen.
    settings.pathRank = FromWindowText(order_->currentData().toString());
    return settings;
}

QString BudgetDialog::StatusText() const { return status_->text(); }

void BudgetDialog::ShowStatus()
{
    // Settings() reads every widget again, so the summary always matches what the fields show at
    // this moment.
    const QString shown = ToWindowText(BudgetSummaryText(Settings(), path_));
    status_->setText(shown);
    // The same text also goes into the accessible description, so assistive tools that read
    // descriptions get the updated summary.
    status_->setAccessibleDescription(shown);
}
