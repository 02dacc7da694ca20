/*
 * Holds the fixed texts the demo seeding draws from and hands each list out by const reference.
 * Each list is a function-local static, built once on the first call, and the reference stays
 * valid until the program exits. Callers index by position or pick at random, so order and length
 * matter: a new entry changes which texts the seeded choices land on.
 */
#include "demo_data.h"

using namespace Qt::StringLiterals;

namespace devserver::demo {

// seedDemo makes one buyer per entry, in this order, then builds more by splitting at the first
// space, so an entry needs a given name, a space and a surname.
const QStringList& buyerNames() {
    static const QStringList list = {
        u"Camila Rojas"_s,     u"Mateo Quispe"_s,    u"Valentina Mamani"_s, u"Santiago Flores"_s,
        u"Lucía Vargas"_s,     u"Diego Choque"_s,    u"Sofía Gutiérrez"_s,  u"Joaquín Pérez"_s,
        u"Isabella Condori"_s, u"Nicolás Torrez"_s,  u"Martina Villca"_s,   u"Benjamín Rocha"_s,
        u"Emilia Salazar"_s,   u"Tomás Aguilar"_s,   u"Renata Limachi"_s,   u"Gabriel Soliz"_s,
        u"Antonella Cruz"_s,   u"Sebastián Ortiz"_s, u"Julieta Paredes"_s,  u"Lucas Mendoza"_s,
        u"Paula Cáceres"_s,    u"Daniel Ticona"_s,   u"Mariana Ríos"_s,     u"Alejandro Huanca"_s};
    return list;
}

// With 24 names and 8 cities, index i % 8 gives each city three of the first buyers.
const QStringList& buyerCities() {
    static const QStringList list = {u"La Paz"_s, u"El Alto"_s, u"Cochabamba"_s, u"Santa Cruz"_s,
                                     u"Sucre"_s,  u"Oruro"_s,   u"Potosí"_s,     u"Tarija"_s};
    return list;
}

const QStringList& chatLines() {
    static const QStringList list = {
        u"¡Hola! Recién llego 👋"_s,
        u"Saludos desde El Alto"_s,
        u"¿Hacen envíos a Santa Cruz?"_s,
        u"Qué lindo todo 😍"_s,
        u"¿Aceptan pago con QR?"_s,
        u"Buenas noches a todos"_s,
        u"¿Cuánto tarda el envío a Cochabamba?"_s,
        u"Me encanta este vivo"_s,
        u"¿Tienen descuento por dos unidades?"_s,
        u"Se ve muy bien la calidad"_s,
        u"¿Van a hacer otro vivo la semana que viene?"_s,
        u"Ya te sigo 🙌"_s,
        u"¿Se puede retirar en persona?"_s,
        u"Gracias por mostrar todo tan claro"_s,
    };
    return list;
}

const QStringList& productChatLines() {
    static const QStringList list = {
        u"¿Cuánto cuesta %1?"_s,     u"¿Hay %1 en otro color?"_s,
        u"Quiero %1, ¿cómo hago?"_s, u"¿%1 viene en talle grande?"_s,
        u"Me llevo %1 😍"_s,          u"¿Cuántas unidades quedan de %1?"_s,
    };
    return list;
}

// The demo notifications read entries 0 to 2 directly, without a modulo, so the list must keep at
// least three.
const QStringList& questionLines() {
    static const QStringList list = {
        u"¿Tiene garantía?"_s,
        u"¿De qué material es?"_s,
        u"¿Hacen factura?"_s,
        u"¿Cuánto sale el envío?"_s,
    };
    return list;
}

const QStringList& reactionLines() {
    static const QStringList list = {
        u"¡Gracias por responder! 🙌"_s, u"Buenísimo 👏"_s,          u"¡Genial, gracias!"_s,
        u"❤️❤️❤️"_s,        u"Perfecto, ya entendí"_s, u"Dale, muchas gracias"_s,
    };
    return list;
}

const QStringList& purchaseLines() {
    static const QStringList list = {
        u"¡Listo, compré %1! 🎉"_s,
        u"Ya me llevé %1 😍"_s,
        u"Compré %1, ¡gracias!"_s,
    };
    return list;
}

} // namespace devserver::demo
