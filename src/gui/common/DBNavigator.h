#pragma once
// The navigator bar of a data-aware window: first, prior, next, last, insert, delete, edit, post,
// cancel on one dataset. Each click runs its action on the dataset (or the window's own action
// when given), shows a refusal or an engine error through `onError` and tells the window after.
#include <QWidget>
#include <array>
#include <functional>

#include "dbase/dataset.h"

class QToolButton;

namespace gui {

class DatasetModel;

class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel };
    static constexpr int kButtons = 9;

    explicit DBNavigator(QWidget* parent = nullptr);

    // The dataset worked on (null: every button disabled) and the grid model to refresh after each action.
    void setDataset(dbase::Dataset* dataset, DatasetModel* model = nullptr);
    dbase::Dataset* dataset() const { return dataset_; }

    QToolButton* button(Button b) const { return buttons_[b]; }
    // Hints in French, or in Dutch when `dutch`.
    void setHints(bool dutch);
    // Enables the buttons that make sense in the dataset's state.
    void updateButtons();

    // The window's own actions, used instead of the dataset's when set.
    std::function<void()> insertAction;
    std::function<void()> deleteAction;
    // Runs before every action (a window writes its pending field values to the row here).
    std::function<void(Button)> beforeAction;
    // Asked before a delete; no function: no question. False keeps the row.
    std::function<bool()> confirmDelete;
    // A refusal or an engine error (the row stays as it was).
    std::function<void(const QString&)> onError;

public slots:
    void click(Button b);

signals:
    // After the action of a button, whether it succeeded or was refused.
    void clicked(gui::DBNavigator::Button b);

private:
    dbase::Dataset* dataset_ = nullptr;
    DatasetModel* model_ = nullptr;
    std::array<QToolButton*, kButtons> buttons_{};
};

}  // namespace gui
