// The 3D view's scene: sky, sea tiles, horizon, the boat and its rig, scenery and wildlife,
// buoys, wake, clouds and terrain. The window moves the nodes named here every frame.
import QtQuick
import QtQuick3D
import Tarv3D

Item {
    id: root
    width: 1000
    height: 700

    component Paint: PrincipledMaterial {
        metalness: 0
        roughness: 0.55
        cullMode: Material.NoCulling
    }
    component Part: Model {
        property alias part: geom.part
        property alias color: mat.baseColor
        property alias roughness: mat.roughness
        geometry: MeshGeometry { id: geom }
        materials: Paint { id: mat }
    }
    component Crew: Node {
        property color shirt: "#d8402f"
        Part { part: "crew.body"; color: shirt }
        Part { part: "crew.head"; color: "#e9b48f" }
    }
    component Bird: Node {
        id: bird
        property color plumage: "#f4f4f0"
        property color wingTips: "#3b3b3b"
        property string kind: "bird"
        property real flap: 0
        Part { part: bird.kind + ".body"; color: bird.plumage }
        Node {
            eulerRotation.z: bird.flap
            Part { part: bird.kind + ".wing"; color: bird.wingTips }
        }
        Node {
            eulerRotation.z: -bird.flap
            scale.x: -1
            Part { part: bird.kind + ".wing"; color: bird.wingTips }
        }
    }
    component Buoy: Node {
        property color body: "#e8561e"
        Part { part: "buoy.float"; color: body; roughness: 0.35 }
        Part { part: "buoy.band"; color: "#f6f3ea" }
        Part { part: "buoy.mark"; color: "#f2c218"; roughness: 0.4 }
    }
    component Dolphin: Node {
        scale: Qt.vector3d(1.3, 1.3, 1.3)
        Part { part: "dolphin.body"; color: "#5f7488"; roughness: 0.25 }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#3f78b8" }
            GradientStop { position: 0.45; color: "#8db9e0" }
            GradientStop { position: 0.62; color: "#dbe8f0" }
            GradientStop { position: 1.0; color: "#b6d0e0" }
        }
    }

    View3D {
        id: view
        objectName: "Viewport3D1"
        anchors.fill: parent
        camera: camera1
        renderMode: View3D.Inline
        environment: SceneEnvironment {
            backgroundMode: SceneEnvironment.Transparent
            antialiasingMode: SceneEnvironment.NoAA
        }

        DirectionalLight {
            eulerRotation: Qt.vector3d(-48, -35, 0)
            color: "#fff6e6"
            brightness: 1.15
        }
        DirectionalLight {
            eulerRotation: Qt.vector3d(-30, 150, 0)
            color: "#9fb8d8"
            brightness: 0.45
        }
        DirectionalLight {
            eulerRotation: Qt.vector3d(80, 0, 0)
            color: "#2a4860"
            brightness: 0.25
        }

        // --- the sea
        // A disk 1000 wide under the sea, its texture on the sea's own 10-unit repeat (the
        // window builds it and slides its texture with the sea's).
        Model {
            id: horizon
            objectName: "diskSeaHorizon"
            position: Qt.vector3d(0, -1.2, 0)
            pickable: false
            geometry: MeshGeometry { objectName: "diskSeaHorizonGeom" }
            materials: PrincipledMaterial {
                baseColorMap: Texture {
                    source: "qrc:/view3d/pictures/seaPhoto.png"
                    tilingModeHorizontal: Texture.Repeat
                    tilingModeVertical: Texture.Repeat
                    generateMipmaps: true
                    mipFilter: Texture.Linear
                }
                // As the sea's own material, so that the sea runs on into it.
                baseColor: "#dde8ee"
                roughness: 0.18
                metalness: 0
                specularAmount: 0.9
            }
        }
        Repeater3D {
            model: [["N", 0, -300], ["S", 0, 300], ["W", -300, 0], ["E", 300, 0]]
            delegate: Node {
                position: Qt.vector3d(modelData[1], 8, modelData[2])
                eulerRotation.y: modelData[0] === "N" ? 0 : modelData[0] === "S" ? 180
                                 : modelData[0] === "W" ? 90 : -90
                Text {
                    anchors.centerIn: parent
                    text: modelData[0]
                    font.pixelSize: 40
                    font.bold: true
                    color: "#f0f4f8"
                }
            }
        }
        component SeaTile: Model {
            property alias geomName: g.objectName
            // The texture repeats every 10 units on every tile, so the tiles join.
            property real repeatsU: scale.x / 10
            property real repeatsV: scale.y / 10
            eulerRotation.x: -90
            pickable: false
            geometry: MeshGeometry { id: g }
            materials: PrincipledMaterial {
                id: seaMat
                baseColorMap: Texture {
                    source: "qrc:/view3d/pictures/seaPhoto.png"
                    tilingModeHorizontal: Texture.Repeat
                    tilingModeVertical: Texture.Repeat
                    scaleU: repeatsU
                    scaleV: repeatsV
                    // Far away the sea averages out as the horizon does, instead of sparkling.
                    generateMipmaps: true
                    mipFilter: Texture.Linear
                }
                baseColor: "#dde8ee"
                roughness: 0.18
                metalness: 0
                specularAmount: 0.9
                alphaMode: PrincipledMaterial.Blend
                opacity: 0.94
            }
        }
        // The main sea, and four tiles that close the square around it, reaching 10 units
        // under its edge a little lower (sizes and places as the window's kSeaTiles).
        SeaTile {
            objectName: "OceanSurface"; geomName: "OceanSurfaceGeom"; scale: Qt.vector3d(60, 60, 1)
            // The wire lines of "Lignes", just above the sea.
            Model {
                objectName: "OceanSurfaceLines"
                visible: false
                position: Qt.vector3d(0, 0, 0.0004)
                geometry: MeshGeometry { objectName: "OceanSurfaceLinesGeom" }
                materials: PrincipledMaterial {
                    objectName: "OceanSurfaceLinesMaterial"
                    lighting: PrincipledMaterial.NoLighting
                    baseColor: "#0d1f40"
                }
            }
        }
        SeaTile { objectName: "OceanSurfaceTop"; geomName: "OceanSurfaceTopGeom"; scale: Qt.vector3d(120, 40, 1); position: Qt.vector3d(0, -0.05, -40) }
        SeaTile { objectName: "OceanSurfaceBot"; geomName: "OceanSurfaceBotGeom"; scale: Qt.vector3d(120, 40, 1); position: Qt.vector3d(0, -0.05, 40) }
        SeaTile { objectName: "OceanSurfaceLeft"; geomName: "OceanSurfaceLeftGeom"; scale: Qt.vector3d(40, 40, 1); position: Qt.vector3d(-40, -0.05, 0) }
        SeaTile { objectName: "OceanSurfaceRight"; geomName: "OceanSurfaceRightGeom"; scale: Qt.vector3d(40, 40, 1); position: Qt.vector3d(40, -0.05, 0) }

        // --- the boat: course, then heel, then pitch
        Node {
            id: boatCap
            objectName: "dummyBoatCap"
            Node {
                objectName: "dummyBoatHeel"
                Node {
                    objectName: "dummyBoatPitch"
                    Node {
                        objectName: "boatModel"
                        Part { part: "boat.topsides"; color: "#f7f7f2"; roughness: 0.25 }
                        Part { part: "boat.stripe"; color: "#1d3f7a"; roughness: 0.3 }
                        Part { part: "boat.bottom"; color: "#a3262a"; roughness: 0.6 }
                        Part { part: "boat.transom"; color: "#f2f2ec"; roughness: 0.3 }
                        Part { part: "boat.deck"; color: "#c9a46c"; roughness: 0.7 }
                        Part { part: "boat.cabin"; color: "#efefe8"; roughness: 0.3 }
                        Part { part: "boat.windows"; color: "#1b2530"; roughness: 0.1 }
                        Part { part: "boat.keel"; color: "#30343a"; roughness: 0.5 }
                        Part { part: "boat.pulpit"; color: "#c8ccd0"; roughness: 0.2 }
                        Part { part: "boat.mast"; color: "#d4d8dc"; roughness: 0.25; position: Qt.vector3d(0, 0, -0.55) }
                    }
                    Node {
                        objectName: "dummyRudder"
                        position: Qt.vector3d(0, 0, 2.05)
                        Part { part: "boat.rudder"; color: "#f0f0ea"; position: Qt.vector3d(0, -0.2, 0) }
                    }
                    Node {
                        objectName: "dummyBoom"
                        position: Qt.vector3d(0, 1.05, -0.55)
                        Part { part: "boat.boom"; color: "#c0c4c8"; roughness: 0.3 }
                    }
                    Model {
                        objectName: "cubeJibStay"
                        source: "#Cube"
                        // From the stem head (0, 0.6, -2.18) to the mast at (0, 4.9, -0.55).
                        position: Qt.vector3d(0, 2.75, -1.365)
                        eulerRotation.x: 20.8
                        scale: Qt.vector3d(0.0002, 0.046, 0.0002)
                        materials: Paint { baseColor: "#888c90" }
                    }
                    Node {
                        objectName: "dummyJib"
                        position: Qt.vector3d(0, 0.6, -2.18)
                        eulerRotation.x: 20.8  // the luff along the stay
                        Model {
                            objectName: "JibSail"
                            eulerRotation.y: -90
                            geometry: MeshGeometry { objectName: "JibSailGeom" }
                            Model {
                                objectName: "JibSailLines"
                                visible: false
                                geometry: MeshGeometry { objectName: "JibSailLinesGeom" }
                                materials: PrincipledMaterial {
                                    objectName: "JibSailLinesMaterial"
                                    lighting: PrincipledMaterial.NoLighting
                    baseColor: "#0d1f40"
                                }
                            }
                            materials: PrincipledMaterial {
                                id: jibMat
                                objectName: "jibMaterial"
                                baseColorMap: Texture {
                                    objectName: "jibTexture"
                                    source: "qrc:/view3d/pictures/sailJib3d.png"
                                }
                                baseColor: "#ffffff"
                                emissiveFactor: Qt.vector3d(0.22, 0.22, 0.21)
                                roughness: 0.8
                                metalness: 0
                                // Each side shows its own face (the back one mirrored).
                                cullMode: Material.BackFaceCulling
                            }
                        }
                    }
                    Node {
                        objectName: "dummyMain"
                        position: Qt.vector3d(0, 1.05, -0.5)
                        Model {
                            objectName: "MainSail"
                            eulerRotation.y: -90
                            geometry: MeshGeometry { objectName: "MainSailGeom" }
                            Model {
                                objectName: "MainSailLines"
                                visible: false
                                geometry: MeshGeometry { objectName: "MainSailLinesGeom" }
                                materials: PrincipledMaterial {
                                    objectName: "MainSailLinesMaterial"
                                    lighting: PrincipledMaterial.NoLighting
                    baseColor: "#0d1f40"
                                }
                            }
                            materials: PrincipledMaterial {
                                baseColorMap: Texture { source: "qrc:/view3d/pictures/sailMain3d.png" }
                                baseColor: "#ffffff"
                                emissiveFactor: Qt.vector3d(0.22, 0.22, 0.21)
                                roughness: 0.8
                                metalness: 0
                                // Each side shows its own face (the back one mirrored).
                                cullMode: Material.BackFaceCulling
                            }
                        }
                        Model {
                            objectName: "birutaSail"
                            visible: false
                            eulerRotation.y: -90
                            position: Qt.vector3d(0, 4.8, 0)
                            geometry: MeshGeometry { objectName: "birutaSailGeom" }
                            materials: Paint { baseColor: "#ff7a1a" }
                        }
                    }
                    Node {
                        objectName: "dummyCrew"
                        Crew { objectName: "crew1"; shirt: "#d8402f"; position: Qt.vector3d(0.45, 0.42, 1.2) }
                        Crew { objectName: "crew2"; shirt: "#2f6ad8"; position: Qt.vector3d(-0.1, 0.42, 1.6) }
                    }
                }
            }
            Node {
                objectName: "dummyCameraTarget"
                position: Qt.vector3d(0, 1.2, 0)
                eulerRotation.y: 90
                PerspectiveCamera {
                    id: camera1
                    objectName: "Camera1"
                    fieldOfView: 35
                    clipNear: 0.3
                    clipFar: 4000
                }
            }
            Node {
                objectName: "dummy3Dolphins"
                position: Qt.vector3d(2.5, 0, -3)
                visible: false
                Node {
                    objectName: "modelDolphin"
                    Dolphin { position: Qt.vector3d(0, 0, 0) }
                    Dolphin { position: Qt.vector3d(1.1, -0.1, 1.3) }
                    Dolphin { position: Qt.vector3d(-0.9, 0.05, 1.9) }
                }
            }
        }

        // --- the wind arrow above the boat, turned to where the wind blows
        // Low over the sea on the windward side, pointing at the boat: 2 units long at 12 knots.
        Node {
            objectName: "dummyWindArrow"
            position: Qt.vector3d(0, 1.4, 0)
            Model {
                objectName: "WindArrow1"
                eulerRotation.x: -90
                position: Qt.vector3d(0, 0, 4.5)
                // Its ripple is a gentle one at this size.
                scale: Qt.vector3d(0.6, 2, 0.12)
                geometry: MeshGeometry { objectName: "WindArrowGeom" }
                Model {
                    objectName: "WindArrow1Lines"
                    visible: false
                    geometry: MeshGeometry { objectName: "WindArrow1LinesGeom" }
                    materials: PrincipledMaterial {
                        objectName: "WindArrow1LinesMaterial"
                        lighting: PrincipledMaterial.NoLighting
                    baseColor: "#0d1f40"
                    }
                }
                materials: PrincipledMaterial {
                    baseColor: "#ffd23a"
                    emissiveFactor: Qt.vector3d(0.35, 0.28, 0.05)
                    alphaMode: PrincipledMaterial.Blend
                    opacity: 0.55
                    cullMode: Material.NoCulling
                }
            }
        }

        // --- floating scenery (moved with the sea by the window)
        Node {
            objectName: "dummyWhiteBirds"
            visible: false
            Bird { position: Qt.vector3d(0, 3.0, 0) }
            Bird { position: Qt.vector3d(1.2, 3.3, 1.0); flap: 10 }
            Bird { position: Qt.vector3d(-1.3, 2.8, 1.2); flap: -10 }
            Bird { position: Qt.vector3d(2.1, 3.6, 2.2) }
        }
        Node {
            objectName: "dummyBrownBirds"
            visible: false
            Bird { plumage: "#7a5a3c"; wingTips: "#4a3422"; position: Qt.vector3d(0, 4.0, 0) }
            Bird { plumage: "#7a5a3c"; wingTips: "#4a3422"; position: Qt.vector3d(-1.0, 4.4, 1.1) }
            Bird { plumage: "#7a5a3c"; wingTips: "#4a3422"; position: Qt.vector3d(1.1, 4.2, 1.3) }
        }
        Node {
            objectName: "dummyBoiaMan"
            visible: false
            Buoy { body: "#e8561e"; scale: Qt.vector3d(1.4, 1.4, 1.4) }
            Crew { shirt: "#f0d020"; position: Qt.vector3d(0, 0.55, 0) }
        }
        Node {
            objectName: "dummyPelican"
            visible: false
            Bird {
                kind: "pelican"; plumage: "#ece6dc"; wingTips: "#5d5750"
                position: Qt.vector3d(0, 0.15, 0)
                Part { part: "pelican.beak"; color: "#e9a23b" }
            }
        }
        Node {
            objectName: "dummyPurpleBoat"
            visible: false
            Part { part: "purpleboat.hull"; color: "#7d3fa8"; roughness: 0.3 }
            Part { part: "purpleboat.deck"; color: "#e8e4ee"; roughness: 0.5 }
            Crew { shirt: "#30a060"; position: Qt.vector3d(0, 0.3, 0.5) }
        }
        Node {
            objectName: "dummyContainer"
            visible: false
            Part { part: "container.body"; color: "#c7512a"; roughness: 0.6; position: Qt.vector3d(0, 0.1, 0); eulerRotation.z: 6 }
        }
        Node {
            objectName: "dummyRock"
            visible: false
            Part { part: "rock.stone"; color: "#6f6a62"; roughness: 0.95 }
            Part { part: "rock.tower"; color: "#f4f2ee"; roughness: 0.4 }
            Part { part: "rock.bands"; color: "#c8261e"; roughness: 0.4 }
            Part { part: "rock.lantern"; color: "#ffe9a0"; roughness: 0.1 }
            Part { part: "rock.roof"; color: "#2a2c30"; roughness: 0.4 }
        }
        Node {
            objectName: "dummyBarril"
            visible: false
            Node {
                eulerRotation.z: 80
                Part { part: "barrel.body"; color: "#2f62a8"; roughness: 0.4 }
                Part { part: "barrel.hoops"; color: "#9aa0a6"; roughness: 0.3 }
            }
        }
        Node {
            objectName: "dummyWhale"
            visible: false
            Node {
                objectName: "modelWhale"
                Part { part: "whale.body"; color: "#3b4550"; roughness: 0.35 }
            }
        }
        Node {
            objectName: "dummyShip"
            visible: false
            Part { part: "ship.hull"; color: "#2b3a4a"; roughness: 0.5 }
            Part { part: "ship.deck"; color: "#a03a2a"; roughness: 0.6 }
            Part { part: "ship.bridge"; color: "#f0f0ea"; roughness: 0.4 }
        }
        Node {
            objectName: "dummyMark"
            visible: false
            Buoy { objectName: "cylinderBuoy" }
        }
        Buoy { objectName: "mark1"; visible: false; body: "#e8561e" }
        Buoy { objectName: "mark2"; visible: false; body: "#e8561e" }
        Buoy { objectName: "mark3"; visible: false; body: "#2aa04a" }
        Buoy { objectName: "mark4"; visible: false; body: "#2aa04a" }

        // --- wake bubbles and clouds: proxies of one template each
        Model {
            objectName: "diskBubble"
            geometry: MeshGeometry { part: "bubble.disk" }
            instancing: InstanceTable { objectName: "bubbleTable" }
            materials: PrincipledMaterial {
                baseColor: "#ffffff"
                roughness: 0.9
                alphaMode: PrincipledMaterial.Blend
                lighting: PrincipledMaterial.NoLighting
            }
        }
        Model {
            objectName: "GBEClouds1"
            geometry: MeshGeometry { part: "cloud.puff" }
            instancing: InstanceTable { objectName: "cloudTable" }
            materials: PrincipledMaterial {
                baseColor: "#ffffff"
                roughness: 1
                emissiveFactor: Qt.vector3d(0.35, 0.35, 0.38)
            }
        }

        // --- land from the chart's picture
        Node {
            objectName: "dummyTerrain"
            Model {
                objectName: "heightmapTerrain"
                position: Qt.vector3d(0, -3, 0)
                geometry: MeshGeometry { objectName: "terrainGeom" }
                materials: PrincipledMaterial {
                    objectName: "terrainMaterial"
                    baseColor: "#ffffff"
                    baseColorMap: Texture {
                        objectName: "terrainRamp"
                        source: "qrc:/view3d/pictures/terrainRamp.png"
                        tilingModeHorizontal: Texture.ClampToEdge
                    }
                    roughness: 0.95
                    metalness: 0
                }
            }
        }
    }
}
