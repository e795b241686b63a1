#pragma once
// The widget of the data-field page: shows the controls' state of
// TDatenFeldTypDialog and hands every user action to it.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvax {

class TDatenFeldTypDialog;

class DataFieldPageWidget : public QWidget {
public:
    DataFieldPageWidget(TDatenFeldTypDialog& rules, QWidget* parent);
    ~DataFieldPageWidget() override;

private:
    // Shows the rules' state without reporting it back.
    void Refresh();
    void ChooseLinkDatabase();
    template <class Handler>
    void Act(Handler handler);

    TDatenFeldTypDialog& rules_;
    QComboBox* field_;
    QPushButton* new_;
    QPushButton* delete_;
    QPushButton* up_;
    QPushButton* down_;
    QLineEdit* name_;
    QComboBox* type_;
    QPushButton* linkDatabase_;
    QLabel* linkDatabaseText_;
    QComboBox* linkField_;
    QComboBox* sqlType_;
    QLineEdit* caption_;
    QLineEdit* decimals_;
    QLineEdit* initialValue_;
    QCheckBox* counting_;
    QLineEdit* counterStart_;
    QLineEdit* maxLength_;
    QCheckBox* hasMin_;
    QLineEdit* minimum_;
    QCheckBox* hasMax_;
    QLineEdit* maximum_;
    QCheckBox* readOnly_;
};

} // namespace korvax
