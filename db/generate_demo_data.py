#!/usr/bin/env python3
"""Writes demo_data.sql: the demo laboratory's tests, specifications, products and links.

The output is deterministic (fixed seed), so the committed file only changes when this
generator does. Usage: generate_demo_data.py > demo_data.sql
"""
import random

# Tests ("ensaios") with the specification texts a paint and cleaning-products plant uses.
TESTS = {
    "Aparência": ["Líquido límpido, isento de partículas em suspensão",
                  "Líquido viscoso, homogêneo, sem grumos",
                  "Pó fino, branco, isento de aglomerados",
                  "Pasta homogênea, sem separação de fases",
                  "Gel translúcido, sem bolhas de ar visíveis",
                  "Grânulos regulares, isentos de pó fino"],
    "Cor": ["Incolor", "Branco neve, conforme padrão PB-01", "Amarelo claro, conforme padrão",
            "Azul turquesa, conforme padrão PB-17", "Verde limão, conforme padrão PB-22",
            "Máximo 50 Hazen", "Máximo 100 Hazen", "Rosa claro, conforme padrão PB-09"],
    "Odor": ["Característico", "Característico, isento de odor estranho",
             "Erva-doce, conforme padrão olfativo", "Lavanda, conforme padrão olfativo",
             "Limão, conforme padrão olfativo", "Inodoro"],
    "pH (solução a 10%)": ["Entre 5,5 e 6,5", "Entre 6,0 e 7,0", "Entre 6,5 e 7,5",
                           "Entre 7,0 e 8,0", "Entre 8,5 e 9,5", "Entre 10,5 e 11,5",
                           "Mínimo 12,0", "Entre 2,0 e 3,0"],
    "pH (puro)": ["Entre 6,0 e 8,0", "Entre 8,0 e 9,0", "Entre 9,0 e 10,0"],
    "Densidade a 20 °C": ["Entre 0,995 e 1,010 g/cm³", "Entre 1,010 e 1,030 g/cm³",
                          "Entre 1,030 e 1,050 g/cm³", "Entre 1,250 e 1,300 g/cm³",
                          "Entre 1,350 e 1,400 g/cm³", "Entre 0,860 e 0,880 g/cm³"],
    "Viscosidade Brookfield (25 °C)": ["Entre 500 e 1.500 cP (spindle 2, 20 rpm)",
                                       "Entre 1.500 e 3.000 cP (spindle 3, 20 rpm)",
                                       "Entre 3.000 e 6.000 cP (spindle 4, 20 rpm)",
                                       "Entre 8.000 e 12.000 cP (spindle 5, 10 rpm)",
                                       "Máximo 200 cP (spindle 1, 50 rpm)"],
    "Viscosidade Copo Ford nº 4": ["Entre 18 e 22 s", "Entre 25 e 30 s", "Entre 60 e 80 s",
                                   "Entre 90 e 110 s"],
    "Viscosidade Stormer (KU)": ["Entre 90 e 100 KU", "Entre 95 e 105 KU", "Entre 100 e 110 KU",
                                 "Entre 110 e 120 KU"],
    "Teor de sólidos": ["Mínimo 10,0%", "Entre 18,0 e 22,0%", "Entre 38,0 e 42,0%",
                        "Entre 48,0 e 52,0%", "Entre 55,0 e 60,0%", "Mínimo 65,0%"],
    "Teor de matéria ativa": ["Mínimo 6,0%", "Entre 9,0 e 11,0%", "Entre 14,0 e 16,0%",
                              "Entre 24,0 e 26,0%", "Mínimo 90,0%"],
    "Teor de cloro ativo": ["Entre 2,0 e 2,5%", "Entre 4,5 e 5,5%", "Entre 10,0 e 12,0%"],
    "Umidade (Karl Fischer)": ["Máximo 0,1%", "Máximo 0,5%", "Máximo 1,0%", "Máximo 3,0%",
                               "Entre 8,0 e 12,0%"],
    "Perda por secagem (105 °C)": ["Máximo 0,5%", "Máximo 1,0%", "Máximo 2,0%",
                                   "Máximo 5,0%"],
    "Índice de acidez": ["Máximo 0,5 mg KOH/g", "Máximo 2,0 mg KOH/g",
                         "Entre 5 e 10 mg KOH/g", "Entre 180 e 200 mg KOH/g"],
    "Índice de saponificação": ["Entre 185 e 195 mg KOH/g", "Entre 240 e 260 mg KOH/g"],
    "Índice de hidroxila": ["Entre 50 e 60 mg KOH/g", "Entre 100 e 120 mg KOH/g"],
    "Índice de refração (20 °C)": ["Entre 1,330 e 1,340", "Entre 1,440 e 1,460",
                                   "Entre 1,470 e 1,480"],
    "Ponto de fulgor (vaso fechado)": ["Mínimo 38 °C", "Mínimo 60 °C", "Acima de 93 °C",
                                       "Não inflamável"],
    "Ponto de fusão": ["Entre 52 e 56 °C", "Entre 58 e 62 °C", "Entre 130 e 135 °C"],
    "Granulometria (retido em malha 325)": ["Máximo 0,1%", "Máximo 0,5%", "Máximo 1,0%"],
    "Finura Hegman": ["Mínimo 5 H", "Mínimo 6 H", "Mínimo 7 H"],
    "Resíduo de ignição": ["Máximo 0,1%", "Máximo 0,5%", "Entre 20 e 25%"],
    "Cinzas sulfatadas": ["Máximo 0,1%", "Máximo 1,0%"],
    "Metais pesados (como Pb)": ["Máximo 10 ppm", "Máximo 20 ppm", "Máximo 50 ppm"],
    "Teor de ferro": ["Máximo 5 ppm", "Máximo 20 ppm", "Máximo 100 ppm"],
    "Teor de cloretos": ["Máximo 50 ppm", "Máximo 0,1%", "Máximo 1,0%"],
    "Alcalinidade livre (como NaOH)": ["Máximo 0,1%", "Entre 0,5 e 1,0%", "Entre 4,0 e 5,0%"],
    "Contagem de bactérias mesófilas": ["Máximo 100 UFC/g", "Máximo 1.000 UFC/g",
                                        "Máximo 5.000 UFC/g"],
    "Bolores e leveduras": ["Máximo 10 UFC/g", "Máximo 100 UFC/g"],
    "Pseudomonas aeruginosa": ["Ausente em 1 g", "Ausente em 10 g"],
    "Coliformes totais": ["Ausente em 1 g", "Máximo 10 UFC/g"],
    "Turbidez": ["Máximo 5 NTU", "Máximo 20 NTU", "Máximo 50 NTU"],
    "Condutividade (25 °C)": ["Máximo 5 µS/cm", "Máximo 50 µS/cm", "Entre 800 e 1.200 µS/cm"],
    "Estabilidade (48 h a 45 °C)": ["Sem separação de fases, sem alteração de cor",
                                    "Variação de viscosidade máxima de 10%",
                                    "Sem sedimentação e sem formação de pele"],
    "Estabilidade ao congelamento (3 ciclos)": ["Sem alteração de aspecto",
                                                "Sem coagulação e sem grumos"],
    "Tempo de secagem ao toque": ["Máximo 30 min", "Máximo 1 h", "Máximo 2 h", "Máximo 4 h"],
    "Tempo de secagem total": ["Máximo 4 h", "Máximo 8 h", "Máximo 24 h"],
    "Brilho (60°)": ["Máximo 5 UB (fosco)", "Entre 10 e 20 UB (acetinado)",
                     "Entre 20 e 35 UB (semibrilho)", "Mínimo 85 UB (alto brilho)"],
    "Poder de cobertura (razão de contraste)": ["Mínimo 95%", "Mínimo 98%", "Mínimo 99%"],
    "Aderência (corte em grade)": ["Grau Gr0", "Grau Gr0 a Gr1", "Máximo Gr2"],
    "Resistência à abrasão úmida": ["Mínimo 100 ciclos", "Mínimo 400 ciclos",
                                    "Mínimo 1.000 ciclos"],
    "Espessura de película seca": ["Entre 25 e 35 µm", "Entre 40 e 50 µm", "Entre 70 e 90 µm"],
    "Poder espumante (Ross-Miles)": ["Mínimo 150 mm inicial", "Máximo 50 mm após 5 min"],
    "Rendimento teórico": ["Mínimo 10 m²/L por demão", "Mínimo 14 m²/L por demão"],
    "Teor de compostos orgânicos voláteis": ["Máximo 50 g/L", "Máximo 150 g/L",
                                             "Máximo 420 g/L"],
}

PRODUCTS = [
    ("TA-101", "Tinta acrílica fosca branco neve 18 L"),
    ("TA-102", "Tinta acrílica fosca gelo 18 L"),
    ("TA-115", "Tinta acrílica semibrilho branco 3,6 L"),
    ("TA-130", "Tinta acrílica acetinada palha 18 L"),
    ("TE-201", "Esmalte sintético alto brilho branco 3,6 L"),
    ("TE-214", "Esmalte sintético azul França 0,9 L"),
    ("TE-230", "Esmalte à base d'água acetinado preto 3,6 L"),
    ("TL-301", "Látex PVA econômico branco 18 L"),
    ("TL-305", "Látex PVA areia 3,6 L"),
    ("MA-401", "Massa corrida PVA 25 kg"),
    ("MA-402", "Massa acrílica 25 kg"),
    ("SE-501", "Selador acrílico pigmentado 18 L"),
    ("FU-601", "Fundo preparador de paredes base água 3,6 L"),
    ("VE-701", "Verniz marítimo brilhante 3,6 L"),
    ("VE-702", "Verniz copal 0,9 L"),
    ("TH-801", "Thinner para diluição 5 L"),
    ("TH-802", "Aguarrás mineral 0,9 L"),
    ("DN-101", "Detergente neutro concentrado 5 L"),
    ("DN-102", "Detergente lava-louças limão 500 mL"),
    ("DS-110", "Desinfetante lavanda 2 L"),
    ("DS-111", "Desinfetante pinho 5 L"),
    ("AG-120", "Água sanitária 2,5% cloro ativo 1 L"),
    ("AG-121", "Alvejante sem cloro 1 L"),
    ("SB-130", "Sabonete líquido erva-doce 5 L"),
    ("SB-131", "Sabonete líquido neutro 500 mL"),
    ("SP-140", "Sabão em pó multiação 1 kg"),
    ("SP-141", "Sabão em barra glicerinado 200 g"),
    ("AM-150", "Amaciante de roupas concentrado 2 L"),
    ("LV-160", "Limpador multiuso com álcool 500 mL"),
    ("LV-161", "Limpa-vidros com pulverizador 500 mL"),
    ("CE-170", "Cera líquida incolor para pisos 750 mL"),
    ("DG-180", "Desengordurante alcalino industrial 5 L"),
    ("GE-190", "Gel antisséptico 70% 500 g"),
    ("PI-901", "Pigmento dióxido de titânio rutilo (matéria-prima)"),
    ("RE-902", "Resina acrílica estirenada 50% (matéria-prima)"),
    ("CA-903", "Carbonato de cálcio micronizado (matéria-prima)"),
    ("LA-904", "Lauril éter sulfato de sódio 27% (matéria-prima)"),
    ("HI-905", "Hipoclorito de sódio 12% (matéria-prima)"),
    ("ES-906", "Essência de lavanda (matéria-prima)"),
    ("EM-907", "Embalagem PEAD 5 L com tampa"),
]


def sql_text(value):
    return "'" + value.replace("'", "''") + "'"


def main():
    rng = random.Random(20240611)
    specifications = []
    for test, texts in TESTS.items():
        for text in texts:
            specifications.append((test, text))
    # Method notes turn the catalogue into the few hundred rows a real lab keeps.
    methods = ["Método interno MI-%03d" % n for n in range(1, 60)]
    for test, texts in list(TESTS.items()):
        for text in texts[:3]:
            specifications.append((test, "%s (%s)" % (text, rng.choice(methods))))
    rng.shuffle(specifications)

    print("/* Demo data of the specification database. Generated by generate_demo_data.py;")
    print("   do not edit by hand. */")
    for code, (test, text) in enumerate(specifications, start=1):
        print("INSERT INTO ESPECIFICACOES (CODIGOESPEC, ENSAIO, ESPECIFICACAO) VALUES "
              "(%d, %s, %s);" % (code, sql_text(test), sql_text(text)))
    for code, name in PRODUCTS:
        print("INSERT INTO COMPONEN (CODIGO, COMPONENTE) VALUES (%s, %s);"
              % (sql_text(code), sql_text(name)))
    codes = list(range(1, len(specifications) + 1))
    for code, _ in PRODUCTS:
        for spec in sorted(rng.sample(codes, rng.randint(5, 12))):
            print("INSERT INTO ENSAIOS (CODIGOCOMP, CODIGOESPEC) VALUES (%s, %d);"
                  % (sql_text(code), spec))
    print("COMMIT;")


if __name__ == "__main__":
    main()
