#pragma once

#include <QDialog>

#include "budget_settings.h"
#include "path_settings.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The link budget's settings: the station and the mode, the cross-section of
// an aircraft of unknown size, and the Path window's order. Under the fields,
// what the texts give, or why the budget is off. Texts are kept exactly as
// typed: one that cannot be used turns the budget off, never the path.
class BudgetDialog : public QDialog {
    Q_OBJECT
public:
    // `path`: the DX station's keys, for the frequency.
    BudgetDialog(const BudgetSettings& settings, const PathSettings& path, QWidget* parent = nullptr);

    BudgetSettings Settings() const;
    QString StatusText() const;

signals:
    // OK, with the texts as they stand.
    void Chosen(const BudgetSettings& settings);

private:
    void ShowStatus();

    PathSettings path_;
    QLineEdit* power_;
    QLineEdit* gain_;
    QLineEdit* dxGain_;
    QLineEdit* noiseFigure_;
    QLineEdit* bandwidth_;
    QLineEdit* requiredSnr_;
    QLineEdit* loss_;
    QLineEdit* crossSection_;
    QComboBox* order_;
    QLabel* status_;
};
