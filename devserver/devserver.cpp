// placeholder until the stand-in back end lands
namespace devserver {
int Versao() { return 0; }
}
