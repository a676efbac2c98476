#!/usr/bin/env python3
"""Checks the include graph of the program's own code, run from the checkout.

A unit is a .h/.cpp pair (foo.h + foo.cpp). The rooms stand one on another:
platform < core < documents < sale < operations < app, and each room's gui/
folder stands on that room's logic. A file may include only units of its own
room or of a room below; no two units may include each other, directly or
through others. Prints every fault and exits 1 when there is any."""
import collections
import os
import re
import subprocess
import sys

SALAS = ('platform', 'core', 'documents', 'sale', 'operations', 'app')
NIVEL = {sala: i for i, sala in enumerate(SALAS)}
INCLUSAO = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def arquivos(raiz):
    saida = subprocess.run(['git', '-C', raiz, 'ls-files', '--cached', '--others', '--exclude-standard'],
                           capture_output=True, text=True, check=True).stdout.split()
    return sorted(f for f in saida if re.search(r'\.(cpp|h)$', f) and f.split('/')[0] in SALAS
                  and os.path.exists(os.path.join(raiz, f)))


def unidade(caminho):
    return re.sub(r'\.(cpp|h)$', '', caminho)


def sala(caminho):
    return caminho.split('/')[0]


def e_gui(caminho):
    partes = caminho.split('/')
    return 'gui' in partes[1:-1] or partes[:2] == ['platform', 'qt']


def resolver(origem, nome, conhecidos, pastas):
    # As the compiler does: beside the file first, then the include path.
    candidatos = [os.path.join(os.path.dirname(origem), nome)] + [os.path.join(p, nome) for p in pastas]
    for c in candidatos:
        c = os.path.normpath(c)
        if c in conhecidos:
            return c
    return None


def arestas(raiz, fontes):
    conhecidos = set(fontes)
    pastas = sorted({os.path.dirname(f) for f in fontes})
    for f in fontes:
        with open(os.path.join(raiz, f), errors='replace') as texto:
            for n, linha in enumerate(texto, 1):
                m = INCLUSAO.match(linha)
                alvo = m and resolver(f, m.group(1), conhecidos, pastas)
                if alvo:
                    yield f, n, alvo


def para_cima(origem, alvo):
    if NIVEL[sala(alvo)] > NIVEL[sala(origem)]:
        return True
    # Logic never stands on a form, not even of its own room.
    return sala(alvo) == sala(origem) and e_gui(alvo) and not e_gui(origem)


def ciclos(grafo):
    # Tarjan's strongly connected components, iteratively.
    indice, menor, pilha, na_pilha, saida = {}, {}, [], set(), []
    contador = 0
    for raiz in sorted(grafo):
        if raiz in indice:
            continue
        trabalho = [(raiz, iter(sorted(grafo[raiz])))]
        indice[raiz] = menor[raiz] = contador
        contador += 1
        pilha.append(raiz)
        na_pilha.add(raiz)
        while trabalho:
            v, filhos = trabalho[-1]
            avancou = False
            for w in filhos:
                if w not in indice:
                    indice[w] = menor[w] = contador
                    contador += 1
                    pilha.append(w)
                    na_pilha.add(w)
                    trabalho.append((w, iter(sorted(grafo[w]))))
                    avancou = True
                    break
                if w in na_pilha:
                    menor[v] = min(menor[v], indice[w])
            if avancou:
                continue
            trabalho.pop()
            if trabalho:
                menor[trabalho[-1][0]] = min(menor[trabalho[-1][0]], menor[v])
            if menor[v] == indice[v]:
                componente = []
                while True:
                    w = pilha.pop()
                    na_pilha.discard(w)
                    componente.append(w)
                    if w == v:
                        break
                if len(componente) > 1:
                    saida.append(sorted(componente))
    return saida


def main():
    raiz = os.getcwd()
    fontes = arquivos(raiz)
    grafo = collections.defaultdict(set)
    for f in fontes:
        grafo[unidade(f)]
    falhas = []
    for origem, linha, alvo in arestas(raiz, fontes):
        if unidade(alvo) != unidade(origem):
            grafo[unidade(origem)].add(unidade(alvo))
        if para_cima(origem, alvo):
            falhas.append(f'inclusão para cima: {origem}:{linha} inclui {alvo}')
    for c in ciclos(grafo):
        falhas.append('ciclo de unidades: ' + ' '.join(c))
    for f in falhas:
        print(f)
    print(f'{len(grafo)} unidades, {len(falhas)} falhas')
    return 1 if falhas else 0


if __name__ == '__main__':
    sys.exit(main())
