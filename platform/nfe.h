// Our NF-e / NFC-e layer (layout 4.00): a model of the groups a builder
// fills, the XML in the layout's order, the access key, the NFC-e QR code,
// the enveloped signature from a PKCS#12 certificate, schema validation, the
// totals check and the nfeProc that joins a document to its protocol.
//
// The model holds plain values. Money is fixed point with four decimals
// (TMoeda, value x 10000) and goes out at two places, half away from zero on
// the decimal form (the program's rounding); rates, quantities and unit
// values are doubles written with the places their patterns allow. Texts
// are trimmed, inner runs of blanks and line breaks kept, and cut to the
// tag's length; an empty optional tag is left out, and a group whose tags
// are all empty and optional too.
#ifndef PLATFORM_NFE_H
#define PLATFORM_NFE_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nfe {

using TMoeda = int64_t;  // value x 10000

// Raised by every routine of the layer with a text for the operator.
struct ENFe : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TMoeda Moeda(double valor);               // value x 10000 rounded to the nearest
std::string TextoMoeda(TMoeda valor);     // "12.35": two places, half away from zero
// "yyyy-mm-ddThh:nn:ss-03:00" of a local date-time (TDateTime) with the
// machine's offset from UTC at that instant.
std::string DataHoraNFe(double local);

// ------------------------------------------------------------------ model
struct TEndereco {
  std::string xLgr, nro, xCpl, xBairro;
  int cMun = 0;
  std::string xMun, UF;
  int CEP = 0;          // 0 leaves CEP out (recipient abroad)
  int cPais = 1058;
  std::string xPais = "BRASIL";
  std::string fone;     // digits
};

struct TIde {
  int cUF = 0;
  int cNF = 0;          // 8 digits in the key
  std::string natOp;
  int mod = 65;
  int serie = 1;
  int nNF = 0;
  std::string dhEmi;    // DataHoraNFe
  std::string dhSaiEnt; // "" leaves it out (never on an NFC-e)
  int tpNF = 1;
  int idDest = 1;
  int cMunFG = 0;
  int tpImp = 4;
  int tpEmis = 1;       // 1 normal, 6 SVC-AN, 7 SVC-RS, 9 NFC-e offline
  int tpAmb = 2;        // 1 production, 2 homologation
  int finNFe = 1;
  int indFinal = 1;
  int indPres = 1;
  int procEmi = 0;
  std::string verProc = "1.0.0.0";
  std::string dhCont;   // contingency: both or none
  std::string xJust;
  std::vector<std::string> refNFe;  // referenced keys
};

struct TEmitente {
  std::string CNPJ, xNome, xFant;
  TEndereco ender;
  std::string IE;
  int CRT = 3;
};

struct TDestinatario {
  bool presente = false;     // false: no dest group (NFC-e without CPF needs none)
  std::string CNPJ, CPF, idEstrangeiro;
  std::string xNome;
  std::optional<TEndereco> ender;
  int indIEDest = 9;
  std::string IE, email;
};

struct TDI {
  std::string nDI, dDI, xLocDesemb, UFDesemb, dDesemb;  // dates "yyyy-mm-dd"
  int tpViaTransp = 1;
  int tpIntermedio = 1;
  std::string cExportador;
  struct TAdicao {
    int nAdicao = 0, nSeqAdic = 1;
    std::string cFabricante;
    TMoeda vDescDI = 0;
  };
  std::vector<TAdicao> adi;
};

struct TExportacao {
  std::string nDraw, nRE, chNFe;
  double qExport = 0;
};

// ICMS: the group is chosen by CST (normal regime) or CSOSN (Simples
// Nacional); each group writes only its own tags from these values.
struct TICMS {
  int orig = 0;
  std::string CST, CSOSN;
  int modBC = 3;
  TMoeda vBC = 0;
  double pRedBC = 0, pICMS = 0;
  TMoeda vICMS = 0;
  int modBCST = 4;
  double pMVAST = 0, pRedBCST = 0, pICMSST = 0;
  TMoeda vBCST = 0, vICMSST = 0;
  double pCredSN = 0;
  TMoeda vCredICMSSN = 0;
};

struct TICMSUFDest {
  TMoeda vBCUFDest = 0;
  double pFCPUFDest = 0, pICMSUFDest = 0, pICMSInter = 0, pICMSInterPart = 100;
  TMoeda vFCPUFDest = 0, vICMSUFDest = 0, vICMSUFRemet = 0;
};

struct TIPI {
  std::string CST, cEnq = "999";
  TMoeda vBC = 0;
  double pIPI = 0;
  TMoeda vIPI = 0;
};

struct TPisCofins {
  std::string CST;
  TMoeda vBC = 0;
  double aliquota = 0;
  TMoeda valor = 0;
};

struct TII {
  TMoeda vBC = 0, vDespAdu = 0, vII = 0, vIOF = 0;
};

struct TItem {
  std::string cProd, cEAN = "SEM GTIN", xProd, NCM, CEST, cBenef, CFOP, uCom = "UN";
  double qCom = 0, vUnCom = 0;
  TMoeda vProd = 0;
  std::string cEANTrib = "SEM GTIN", uTrib = "UN";
  double qTrib = 0, vUnTrib = 0;
  TMoeda vFrete = 0, vSeg = 0, vDesc = 0, vOutro = 0;
  std::vector<TDI> DI;
  std::vector<TExportacao> detExport;
  // imposto
  TMoeda vTotTrib = 0;  // 0 leaves it out
  TICMS ICMS;
  std::optional<TIPI> IPI;
  std::optional<TII> II;
  std::optional<TPisCofins> PIS, COFINS;
  std::optional<TICMSUFDest> ICMSUFDest;
  std::optional<TMoeda> vIPIDevol;  // impostoDevol, pDevol 0
  std::string infAdProd;
};

struct TTotais {
  TMoeda vBC = 0, vICMS = 0, vFCPUFDest = 0, vICMSUFDest = 0, vICMSUFRemet = 0, vBCST = 0, vST = 0, vProd = 0,
         vFrete = 0, vSeg = 0, vDesc = 0, vII = 0, vIPI = 0, vIPIDevol = 0, vPIS = 0, vCOFINS = 0, vOutro = 0,
         vNF = 0, vTotTrib = 0;
  // retTrib (left out when all are 0)
  TMoeda vRetPIS = 0, vRetCOFINS = 0, vRetCSLL = 0, vBCIRRF = 0, vIRRF = 0, vBCRetPrev = 0, vRetPrev = 0;
};

struct TTransporte {
  int modFrete = 9;
  bool transporta = false;
  std::string CNPJ, CPF, xNome, IE, xEnder, xMun, UF;
  std::string placa, UFVeiculo;
  struct TVolume {
    int qVol = 0;
    std::string esp, marca, nVol;
    double pesoL = 0, pesoB = 0;
  };
  std::vector<TVolume> vol;
};

struct TCobranca {
  bool fat = false;
  std::string nFat;
  TMoeda vOrig = 0, vDesc = 0, vLiq = 0;
  struct TDuplicata {
    std::string nDup, dVenc;  // "001", "yyyy-mm-dd"
    TMoeda vDup = 0;
  };
  std::vector<TDuplicata> dup;
};

struct TPagamento {
  int indPag = 0;        // -1 leaves it out
  std::string tPag = "01", xPag;
  TMoeda vPag = 0;
  int tpIntegra = 0;     // 0: no card group
};

struct TObsFisco {
  std::string xCampo, xTexto;
};

struct TRespTec {
  std::string CNPJ, xContato, email, fone;
};

struct TExporta {
  std::string UFSaidaPais, xLocExporta, xLocDespacho;
};

struct TNFe {
  TIde ide;
  TEmitente emit;
  TDestinatario dest;
  std::vector<std::string> autXML;  // CNPJ (14 digits) or CPF (11)
  std::vector<TItem> det;
  TTotais total;
  TTransporte transp;
  TCobranca cobr;
  std::vector<TPagamento> pag;
  TMoeda vTroco = 0;
  std::string infAdFisco, infCpl;
  std::vector<TObsFisco> obsFisco;
  std::optional<TExporta> exporta;
  std::optional<TRespTec> infRespTec;
};

// ------------------------------------------------------------- access key
// The check digit (mod 11, weights 2..9 from the right; remainders 0 and 1
// give 0) of the 43 digits before it.
int DigitoChave(const std::string& chave43);
// cUF, AAMM of dhEmi, CNPJ, mod, serie, nNF, tpEmis, cNF and the digit.
std::string ChaveAcesso(const TIde& ide, const std::string& cnpjEmitente);

// -------------------------------------------------------------------- XML
// The unsigned <NFe> in the layout's order (no XML declaration). Raises
// ENFe for what the layout cannot carry: an unknown CST/CSOSN (with
// " (item:N)"), no item, no payment.
std::string GerarXML(const TNFe& nota);

// ---------------------------------------------------------- NFC-e QR code
struct TCSC {
  std::string id;     // "000001" goes out as "1"
  std::string token;
};
// The text of qrCode 2.00: online "url?p=chave|2|tpAmb|idCSC|hash";
// offline (tpEmis 9) "url?p=chave|2|tpAmb|dd|vNF|digValHex|idCSC|hash",
// with hash the upper-case hex SHA-1 of the part after "p=" up to the id
// followed by the CSC's token. digestValue is the signature's DigestValue.
std::string QRCodeNFCe(const std::string& urlQRCode, const std::string& chave, int tpAmb, const TCSC& csc,
                       int tpEmis = 1, const std::string& dhEmi = "", TMoeda vNF = 0,
                       const std::string& digestValue = "");
// Puts <infNFeSupl> (qrCode and urlChave) between infNFe and the signature
// of a signed NFC-e, leaving every other byte as it was.
std::string InserirInfNFeSupl(const std::string& xmlAssinado, const std::string& qrCode,
                              const std::string& urlChave);

// -------------------------------------------------------------- signature
// The enveloped XML signature of infNFe (C14N, RSA-SHA1, SHA-1, the
// certificate in X509Data), from a PKCS#12 file with its password; old
// PKCS#12 encryptions (RC2, 3DES) are read too. Raises ENFe with a clear
// text on a missing file, a wrong password or a certificate without key.
std::string AssinarNFe(const std::string& xml, const std::string& arquivoPfx, const std::string& senha);
// The DigestValue (base64) of a signed document, "" when none.
std::string DigestValue(const std::string& xmlAssinado);
// Whether the signature of infNFe verifies by the certificate it carries,
// and that certificate chains to one of the CA files given. certificado
// gets the signer's certificate in PEM when it verified.
bool VerificarAssinatura(const std::string& xmlAssinado, const std::vector<std::string>& arquivosCA,
                         std::string* erro = nullptr, std::string* certificadoPem = nullptr);
// The CNPJ in the subject of a PEM certificate (the digits after the last
// ":" of its CN, or its serialNumber), "" when none.
std::string CNPJDoCertificado(const std::string& certificadoPem);

// ---------------------------------------------------------------- checks
// The document against the layout's schema file (nfe_v4.00.xsd for an NFe,
// or any other root's). Each problem as a line; empty when valid.
std::vector<std::string> ValidarEsquema(const std::string& xml, const std::string& arquivoXsd);
// The totals of a document against its items: ICMSTot's sums and vNF =
// vProd - vDesc - vICMSDeson + vST + vFCPST + vFrete + vSeg + vOutro + vII
// + vIPI + vIPIDevol. Each difference as a line.
std::vector<std::string> ValidarTotais(const std::string& xml);

// -------------------------------------------------------------- nfeProc
// <nfeProc versao="4.00"> with the signed NFe and the protocol, both as
// they were received.
std::string MontarNFeProc(const std::string& xmlAssinado, const std::string& protNFe);

}  // namespace nfe

#endif
