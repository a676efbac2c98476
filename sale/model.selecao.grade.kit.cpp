/*
 * Builds the rows of a kit sale, runs the two dialogs in which the operator picks variants, and
 * checks the result. SelecionarGradesKit publishes the rows while the kit dialog is open, and the
 * dialog reaches the same rows through KitEmSelecao; a choice on one row opens the variant dialog
 * and rewrites that row. The dialogs answer through text fields of Sessao, so these are cleared
 * before a dialog opens and read once it closes.
 */
#include "model.selecao.grade.kit.h"

#include <mutex>

#include "dialogos.h"
#include "formatacao.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

namespace {

TJsonArray kitEmSelecao;

std::string Texto(const TSQLQuery& q, const char* campo) { return Trim(q.FieldByName(campo).AsString()); }

}  // namespace

TJsonObject AdicionarLinhaKit(TJsonArray& itens, int kit, const std::string& hashKit, TJsonObject componente,
                              double valor) {
  TJsonObject linha = itens.AddObject();
  linha.Put("produto_id", componente.I("produto_id"));
  linha.Put("descricao", componente.S("descricao"));
  linha.Put("unidade", componente.S("n_unidade"));
  linha.Put("n_marca", componente.S("n_marca"));
  linha.Put("valor", valor);
  linha.Put("gradeamento_id", static_cast<int64_t>(0));
  linha.Put("grade", componente.I("gradeamento_id") >= 1);
  linha.Put("button", "...");
  linha.Put("kit", std::to_string(kit));
  linha.Put("hash_kit", hashKit);
  // Kept apart from descricao so that a second choice of variant starts from the component's own
  // text and does not append to the first choice.
  linha.Put("desc_original", componente.S("descricao"));
  return linha;
}

bool LinhaKitSemGrade(TJsonObject linha) { return linha.B("grade") && linha.I("gradeamento_id") == 0; }

// Each variant is a row of produtos with the same id and its own gradeamento_id. The first grade
// item is an inner join, so rows without one drop out; the second is a left join, so a product
// graded by one item still appears, with grade_2 blank.
void MontarConsultaVariantes(TSQLQuery& q, const std::string& produtoId) {
  q.Reiniciar();
  q.SQL.Add("select")
      .Add("  p.descricao, pgi.descricao as grade_1, pgi2.descricao as grade_2, p.saldo_disponivel as saldo,")
      .Add("  g1.descricao_resumida as text_grade_1, g2.descricao_resumida as text_grade_2,")
      .Add("  p.gradeamento_id as grade_id")
      .Add("from produtos p")
      .Add("  join produtos_gradeamento fpg on fpg.id = p.gradeamento_id")
      .Add("  join produtos_grades_itens pgi on pgi.id = fpg.grade_item_id")
      .Add("  join produtos_grades g1 on g1.id = pgi.grade_id")
      .Add("  left join produtos_grades_itens pgi2 on pgi2.id = fpg.grade_item2_id")
      .Add("  left join produtos_grades g2 on g2.id = pgi2.grade_id")
      .Add("where p.id = :produto_id")
      .Add("order by pgi.descricao , pgi2.descricao");
  q.ParamByName("produto_id") = produtoId;
}

TJsonArray CarregarVariantes(const std::string& produtoId) {
  TConexao conexao;
  TSQLQuery& q = conexao.Query3;
  MontarConsultaVariantes(q, produtoId);
  q.Open();
  TJsonArray variantes;
  for (q.First(); !q.Eof(); q.Next()) {
    TJsonObject v = variantes.AddObject();
    v.Put("descricao", Texto(q, "descricao"));
    v.Put("grade_1", Texto(q, "grade_1"));
    v.Put("grade_2", Texto(q, "grade_2"));
    v.Put("saldo", q.FieldByName("saldo").AsFloat());
    v.Put("text_grade_1", Texto(q, "text_grade_1"));
    v.Put("text_grade_2", Texto(q, "text_grade_2"));
    v.Put("grade_id", q.FieldByName("grade_id").AsInteger());
  }
  return variantes;
}

// With "Camisa", "Cor", "Azul", "Tam" and "M" the result is "Camisa Cor Azul Tam M"; a blank
// grade_2 leaves "Camisa Cor Azul".
std::string DescricaoComGrade(const std::string& descOriginal, TJsonObject variante) {
  std::string descricao = descOriginal;
  if (!Trim(variante.S("grade_1")).empty())
    descricao = descOriginal + " " + variante.S("text_grade_1") + " " + variante.S("grade_1");
  if (!Trim(variante.S("grade_2")).empty())
    descricao += " " + variante.S("text_grade_2") + " " + variante.S("grade_2");
  return descricao;
}

bool EscolherGradeLinhaKit(TJsonObject linha) {
  if (!linha.B("grade")) {
    dialogos().Erro(kMsgItemSemGrade);
    return false;
  }
  int64_t produtoId = linha.I("produto_id");
  {
    // Without this, a cancelled dialog would leave an earlier variant to be read below; blank text
    // reads as 0 and the row stays as it was.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId.clear();
    Sessao->RetornoComplemento.clear();
  }
  dialogos().AbrirModal("TfrmSelecaoGradeKitItens", TJsonObject().Put("produto_id", produtoId));
  int64_t grade = StrToIntDef(Trim(Sessao->Ler(Sessao->RetornoComplemento)), 0);
  if (grade <= 0) return false;
  TJsonArray variantes = CarregarVariantes(std::to_string(produtoId));
  TJsonObject escolhida;
  for (int i = 0; i < variantes.Count(); ++i)
    if (variantes.O(i).I("grade_id") == grade) escolhida = variantes.O(i);
  linha.Put("gradeamento_id", grade);
  linha.Put("descricao", DescricaoComGrade(linha.S("desc_original"), escolhida));
  return true;
}

bool ValidarKit(const TJsonArray& itens) {
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonObject linha = itens.O(i);
    if (LinhaKitSemGrade(linha)) {
      dialogos().Informacao(kMsgDefinaGrades);
      return false;
    }
    if (linha.F("valor") <= 0) {
      dialogos().Informacao(kMsgProdutoSemPreco);
      return false;
    }
  }
  return true;
}

TJsonArray KitEmSelecao() { return kitEmSelecao; }

bool SelecionarGradesKit(TJsonArray& itens) {
  {
    // A "true" left by an earlier dialog would otherwise read as a confirmation.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId.clear();
  }
  // The dialog edits these same rows, so the caller's itens holds the choices when it closes.
  kitEmSelecao = itens;
  dialogos().AbrirModal("TfrmSelecaoGradeKit");
  kitEmSelecao = TJsonArray();
  return Sessao->Ler(Sessao->RetornoId) == kKitConfirmado;
}
