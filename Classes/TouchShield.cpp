/*
 * Puts a swallowing touch listener on a node; visibility is checked up the parent chain at each
 * touch, so hiding the node or a parent lets touches through again.
 */
#include "TouchShield.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"

void TouchShield::cover(eng::Node* node) {
    auto shield = eng::EventListenerTouchOneByOne::create();
    shield->setSwallowTouches(true);
    shield->onTouchBegan = [node](eng::Touch*, eng::Event*) {
        for (const eng::Node* n = node; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    };
    node->getEventDispatcher().addEventListenerWithSceneGraphPriority(shield, node);
}
