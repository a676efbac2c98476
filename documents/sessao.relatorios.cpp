/*
 * Prints server reports and keeps a local copy of the company logo. A report passes through
 * Buscar, which shows a failure and returns nothing, then through a layout function, and ends in
 * Imprimir. The logo works as a cache: two conf.ini keys tie the file on disk to the server's file
 * id, and a request is made only when they no longer match the company row or the file.
 */
#include "sessao.relatorios.h"

#include <algorithm>
#include <filesystem>

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "model.relatorios.servidor.h"
#include "model.utilitarios.h"
#include "report.escpos.financeiro.h"
#include "report.escpos.venda.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

namespace {

// The reply of a report request, or nothing after showing why.
std::optional<TRespostaServidor> Buscar(const std::function<TRespostaServidor()>& requisicao, const char* numero) {
  TRespostaServidor r = AguardarServidor(requisicao);
  if (r.Ok) return r;
  dialogos().Erro(MensagemFalhaServidor(r, numero));
  return std::nullopt;
}

// A resultado that is not an object becomes an empty one, so the layout functions still run, with
// no data to show.
TJsonObject Resultado(const TRespostaServidor& r) {
  TJsonValor v = r.Retorno.Ler("resultado");
  return v.IsObject() ? v.AsObject() : TJsonObject();
}

// The result is true whenever ImprimirTexto returns, so a false from the callers means the request
// failed; an exception while printing passes through to them.
bool Imprimir(const std::string& texto, const std::string& titulo) {
  Sessao->ImprimirTexto(texto, titulo, true, false, false);
  return true;
}

}  // namespace

bool ImprimirRelatorioVenda(int64_t vendaId) {
  auto r = Buscar([vendaId] { return RequisitarRelatorioVenda(vendaId); }, kFalhaRelatorioVenda);
  if (!r) return false;
  std::string texto;
  MontarCupomDav(r->Retorno, texto);
  return Imprimir(texto, "Venda");
}

bool ImprimirPendencias(int64_t clienteId) {
  if (clienteId <= 0) MostrarErroAbortar("Cliente Invalido");
  const std::string id = std::to_string(clienteId);
  auto r = Buscar([id] { return RequisitarPendencias(id, true); }, kFalhaPendencias);
  if (!r) return false;
  std::string texto;
  MontarPendenciasFinanceiras(Resultado(*r), texto);
  return Imprimir(texto, "Pendencias");
}

bool ImprimirReciboLiquidacao(int64_t protocoloId) {
  if (protocoloId <= 0) MostrarErroAbortar("Codigo Protocolo baixa Invalido");
  auto r = Buscar([protocoloId] { return RequisitarReciboLiquidacao(protocoloId); }, kFalhaReciboLiquidacao);
  if (!r) return false;
  std::string texto;
  MontarReciboBaixa(Resultado(*r), texto);
  return Imprimir(texto, "Recibo");
}

// ------------------------------------------------------------------ logo

bool NomeLogoAceito(const std::string& nome) {
  // The limit of 120 counts bytes, so an accented letter in UTF-8 uses two. Refusing a leading dot
  // rules out ".." and hidden files.
  if (nome.empty() || nome.size() > 120 || nome.front() == '.') return false;
  // Folder and name are simply joined later, so a separator would lead out of the folder. The cast
  // matters where char is signed: UTF-8 bytes from 0x80 up would be negative and taken for control
  // characters.
  for (char c : nome)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  const std::string minusculo = AnsiLowerCase(nome);
  // Only the last extension counts: "LOGO.PNG" gives ".png" and passes, "logo.png.exe" gives
  // ".exe" and does not.
  const std::string extensao = std::filesystem::path(minusculo).extension().string();
  static const char* const kImagens[] = {".png", ".jpg", ".jpeg", ".bmp", ".gif"};
  if (std::none_of(std::begin(kImagens), std::end(kImagens), [&](const char* e) { return extensao == e; }))
    return false;
  // The program's own files keep their content whatever the server names.
  static const char* const kDoPrograma[] = {"talmera.bmp", "default.jpg", "bg.png", "conf.ini", "zub.db"};
  if (std::any_of(std::begin(kDoPrograma), std::end(kDoPrograma), [&](const char* p) { return minusculo == p; }))
    return false;
  std::error_code ec;
  // On Linux this link names the running binary, so the comparison holds even if the program was
  // renamed.
  auto executavel = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
  return ec || AnsiLowerCase(executavel) != minusculo;
}

std::string GetLogoEmpresa() {
  int64_t arquivoId = 0;
  {
    // c lives only in this block, so no connection object is kept while the server request below
    // runs.
    TConexao c;
    TSQLQuery& q = c.Query;
    q.SQL = "select logo_arquivo_id from empresa where id = :id";
    q.ParamByName(":id") = Sessao->GetEmpresaId();
    q.Open();
    if (!q.Eof()) arquivoId = q.FieldByName("logo_arquivo_id").AsInteger();
  }
  if (arquivoId <= 0) return "";
  const std::string pasta = PastaExecutavel();
  const std::string gravado = Trim(LerConfIni("logo", "fileName"));
  // Id, name and file must all hold for the copy to be reused. The name is checked again because
  // here it comes from conf.ini, not from a reply.
  if (Trim(LerConfIni("logo", "arquivoID")) == std::to_string(arquivoId) && NomeLogoAceito(gravado) &&
      std::filesystem::exists(pasta + gravado))
    return pasta + gravado;

  auto r = Buscar([arquivoId] { return RequisitarArquivoEmpresa(arquivoId); }, kFalhaLogoEmpresa);
  if (!r) return "";
  TJsonValor arquivo = r->Retorno.Ler("arquivo");
  TJsonObject dados = arquivo.IsObject() ? arquivo.AsObject() : TJsonObject();
  const std::string nome = dados.Ler("file_name").AsString();
  if (!NomeLogoAceito(nome)) {
    dialogos().Erro("Arquivo de logo recusado: " + nome);
    return "";
  }
  if (!BaixarArquivo(dados.Ler("url").AsString(), nome, pasta)) {
    dialogos().Erro("Não foi possível baixar o logo da empresa (" + nome + ")");
    return "";
  }
  // The id is written last: if a new logo's name is stored but its id is not, the old id still
  // differs and the next call downloads again.
  GravarConfIni("logo", "fileName", nome);
  GravarConfIni("logo", "arquivoID", std::to_string(r->Retorno.Ler("arquivo_id").AsInteger()));
  return pasta + nome;
}
