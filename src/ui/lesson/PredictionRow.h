#pragma once
// One quantity a step asks the student to predict: its name and unit in words, the three
// choices (up, down, unchanged; arrow keys move between them), and once measured, the
// change beside them: "58.3 % -> 31.2 %: down", marked right or wrong.

#include "study/LessonQuantity.h"

#include <QWidget>

#include <optional>
#include <string>

class QButtonGroup;
class QLabel;
class QRadioButton;

// "58.3 %", "4.93 l/min", "72/min": as many decimals as the size of the value asks.
QString QuantityText(double value, const std::string& unit);

class PredictionRow final : public QWidget {
    Q_OBJECT

public:
    PredictionRow(const std::string& quantity, QWidget* parent = nullptr);

    const std::string& Quantity() const { return m_quantity; }
    std::optional<LessonDirection> Prediction() const;
    void SetPrediction(std::optional<LessonDirection> direction);
    // The measured change and whether the prediction met it; before or after missing:
    // the quantity could not be measured. Locks the choices; ClearResult frees them.
    void ShowResult(std::optional<double> before, std::optional<double> after);
    void ClearResult();
    bool HasResult() const { return m_bResult; }
    // Right when the prediction met the measured direction.
    std::optional<bool> Right() const { return m_right; }

    // The parts, for the tests.
    QRadioButton* Choice(LessonDirection direction) const;
    QLabel* Words() const { return m_pWords; }
    QLabel* Result() const { return m_pResult; }

signals:
    void PredictionChanged();

private:
    std::string m_quantity;
    std::string m_unit;
    QLabel* m_pWords = nullptr;
    QLabel* m_pResult = nullptr;
    QButtonGroup* m_pGroup = nullptr;
    bool m_bResult = false;
    std::optional<bool> m_right;
};
