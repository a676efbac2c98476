// The status filter that list screens embed: "Status" above a combo box
// whose items the host fills.
#ifndef CORE_FRAME_STATUS_H
#define CORE_FRAME_STATUS_H

#include <QWidget>
#include <memory>
#include <string>

class QComboBox;

namespace Ui {
class TFrame2;
}

class TFrame2 : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame2(QWidget* parent = nullptr);
  ~TFrame2() override;

  QComboBox* Combo() const;
  // The combo's text in lower case ("Pendente" gives "pendente").
  std::string GetStatus() const;
  std::string GetStatusSelecionado() const { return GetStatus(); }

 signals:
  void statusMudou();

 private:
  std::unique_ptr<Ui::TFrame2> ui;
};

#endif
