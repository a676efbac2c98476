#include "uf_configPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSpinBox>
#include <QUrl>

#include "dialogos.h"
#include "funcoes.h"
#include "gui.segundoplano.h"
#include "posprinter.portas.h"
#include "talmera_pdv.sessao.h"
#include "ui_uf_configPrinter.h"
#include "uf_configPortaSerial.h"

namespace {

struct TControleChave {
  const char* controle;
  const char* chave;
};

constexpr TControleChave kNumeros[] = {
    {"seColunas", "colunas"},         {"seEspLinhas", "espacoentrelinhas"}, {"seLinhasBuffer", "linhasbuffer"},
    {"seLinhasPular", "linhaspular"}, {"seBarrasLargura", "largura"},       {"seBarrasAltura", "altura"},
    {"seQRCodeTipo", "tipo"},         {"seQRCodeLarguraModulo", "larguramodulo"},
    {"seQRCodeErrorLevel", "errorlevel"}, {"seGavetaNum", "numero"},        {"seGavetaTempoON", "tempoon"},
    {"seGavetaTempoOFF", "tempooff"}, {"seLogoKC1", "kc1"},                 {"seLogoKC2", "kc2"},
    {"seLogoFatorX", "fatorx"},       {"seLogoFatorY", "fatory"},
};
constexpr TControleChave kCaixas[] = {
    {"cbControlePorta", "controleporta"}, {"cbCortarPapel", "cortarpapel"}, {"cbIgnorarTags", "ignorartags"},
    {"cbTraduzirTags", "traduzirtags"},   {"cbHRI", "hri"},                 {"cbGavetaSinalInvertido", "sinalinvertido"},
};
constexpr TControleChave kListas[] = {
    {"cbxModelo", "modelo"}, {"cbxPagCodigo", "paginadecodigo"}, {"cbModelo", "printModelo"}, {"cbJanela", "janela"},
};

// The sample network printer of the port list: conf.ini [PosPrinter] ExemploRede.
std::string ExemploRede() {
  std::string rede = Trim(LerConfIni("PosPrinter", "ExemploRede"));
  return rede.empty() ? "TCP:192.168.0.100:9100" : rede;
}

}  // namespace

Tf_configPrinter::Tf_configPrinter(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tf_configPrinter>()) {
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  for (QAction* a : {ui->ac_gravar, ui->ac_sair, ui->ac_loadConfig}) addAction(a);
  connect(ui->ac_gravar, &QAction::triggered, this, &Tf_configPrinter::Gravar);
  connect(ui->btGravar, &QPushButton::clicked, ui->ac_gravar, &QAction::trigger);
  connect(ui->ac_sair, &QAction::triggered, this, &QDialog::reject);
  connect(ui->ac_loadConfig, &QAction::triggered, this, &Tf_configPrinter::CarregarConfig);
  connect(ui->btProcurar, &QToolButton::clicked, this, &Tf_configPrinter::ProcurarPortas);
  connect(ui->btSerial, &QToolButton::clicked, this, &Tf_configPrinter::ConfigurarSerial);
  connect(ui->btLog, &QToolButton::clicked, this, &Tf_configPrinter::AbrirLog);
  MarcarEditados();
}

Tf_configPrinter::~Tf_configPrinter() = default;

// Every change the operator makes marks its control; loading does not.
void Tf_configPrinter::MarcarEditados() {
  auto marcar = [this](QObject* controle) {
    return [this, controle] {
      if (!carregando_) editados_.insert(controle);
    };
  };
  for (const auto& c : kNumeros) {
    auto* s = findChild<QSpinBox*>(c.controle);
    connect(s, &QSpinBox::valueChanged, this, marcar(s));
  }
  for (const auto& c : kCaixas) {
    auto* b = findChild<QCheckBox*>(c.controle);
    connect(b, &QCheckBox::toggled, this, marcar(b));
  }
  for (QComboBox* l : {ui->cbxModelo, ui->cbxPagCodigo, ui->cbModelo, ui->cbJanela, ui->cbTipoImpressao})
    connect(l, &QComboBox::currentIndexChanged, this, marcar(l));
  connect(ui->cbxPorta, &QComboBox::currentTextChanged, this, marcar(ui->cbxPorta));
  connect(ui->edLog, &QLineEdit::textChanged, this, marcar(ui->edLog));
}

void Tf_configPrinter::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  ProcurarPortas();
  config_ = Sessao->CarregarConfigImpressora();
  ui->ac_loadConfig->trigger();
  ui->cbxModelo->setFocus();
}

void Tf_configPrinter::ProcurarPortas() {
  ui->btProcurar->setEnabled(false);
  ExecutarEmSegundoPlano<std::vector<std::string>>(
      this, [] { return ListarPortasImpressora(); },
      [this](const std::vector<std::string>& portas) { PortasAchadas(portas); });
}

// The list is filled again; the port typed or loaded stays in the field.
void Tf_configPrinter::PortasAchadas(const std::vector<std::string>& portas) {
  QString atual = ui->cbxPorta->currentText();
  bool antes = carregando_;
  carregando_ = true;
  ui->cbxPorta->clear();
  for (const std::string& p : portas) ui->cbxPorta->addItem(QString::fromStdString(p));
  for (const std::string& p : ExemplosPortaImpressora(PastaExecutavel() + "impressora.txt", ExemploRede()))
    ui->cbxPorta->addItem(QString::fromStdString(p));
  ui->cbxPorta->setEditText(atual);
  carregando_ = antes;
  ui->btProcurar->setEnabled(true);
}

void Tf_configPrinter::CarregarConfig() {
  carregando_ = true;
  for (const auto& c : kNumeros) findChild<QSpinBox*>(c.controle)->setValue(static_cast<int>(config_.I(c.chave)));
  for (const auto& c : kCaixas) findChild<QCheckBox*>(c.controle)->setChecked(config_.B(c.chave));
  for (const auto& c : kListas) {
    auto* l = findChild<QComboBox*>(c.controle);
    int64_t posicao = config_.I(c.chave);
    l->setCurrentIndex(posicao >= 0 && posicao < l->count() ? static_cast<int>(posicao) : -1);
  }
  ui->cbTipoImpressao->setCurrentIndex(config_.B("printDireto") ? 0 : 1);
  ui->cbxPorta->setEditText(QString::fromStdString(config_.S("porta")));
  ui->edLog->setText(QString::fromStdString(config_.S("arqlog")));
  deviceParams_ = config_.S("deviceparams");
  editados_.clear();
  carregando_ = false;
}

void Tf_configPrinter::Gravar() {
  auto editado = [this](QObject* c) { return editados_.contains(c); };
  for (const auto& c : kNumeros)
    if (auto* s = findChild<QSpinBox*>(c.controle); editado(s)) config_.Put(c.chave, s->value());
  for (const auto& c : kCaixas)
    if (auto* b = findChild<QCheckBox*>(c.controle); editado(b)) config_.Put(c.chave, b->isChecked());
  for (const auto& c : kListas)
    if (auto* l = findChild<QComboBox*>(c.controle); editado(l)) config_.Put(c.chave, l->currentIndex());
  if (editado(ui->cbTipoImpressao)) config_.Put("printDireto", ui->cbTipoImpressao->currentIndex() == 0);
  if (editado(ui->cbxPorta)) config_.Put("porta", ui->cbxPorta->currentText().trimmed().toStdString());
  if (editado(ui->edLog)) config_.Put("arqlog", ui->edLog->text().trimmed().toStdString());
  config_.Put("deviceparams", deviceParams_);
  // The object still holds the loaded text of the model: saving wants a number.
  config_.Put("modelo", config_.I("modelo"));
  Sessao->SalvarConfigImpressora();
  accept();
}

void Tf_configPrinter::ConfigurarSerial() {
  Tf_configPortaSerial serial(ui->cbxPorta->currentText().trimmed().toStdString(), deviceParams_, this);
  if (serial.exec() != QDialog::Accepted) return;
  ui->cbxPorta->setEditText(QString::fromStdString(serial.Porta()));
  deviceParams_ = serial.Parametros();
}

std::string Tf_configPrinter::CaminhoArquivoLog(const std::string& texto) {
  if (texto.find('\\') != std::string::npos || texto.find('/') != std::string::npos) return texto;
  return PastaExecutavel() + texto;
}

void Tf_configPrinter::AbrirLog() {
  std::string caminho = CaminhoArquivoLog(ui->edLog->text().trimmed().toStdString());
  if (QFileInfo(QString::fromStdString(caminho)).isFile())
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(caminho)));
  else
    dialogos().Informacao("Arquivo de Log não encontrado: " + caminho);
}
